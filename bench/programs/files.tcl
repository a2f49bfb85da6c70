proc main {n} {
  set f [open bench.tmp w]
  for {set i 1} {$i <= $n} {incr i} { puts $f $i }
  close $f
  set count 0; set sum 0
  set f [open bench.tmp r]
  while {[gets $f line] >= 0} { incr count; set sum [expr {($sum + $line) % 1000000}] }
  close $f
  file delete bench.tmp
  return "$count $sum"
}
puts [main [lindex $argv 0]]

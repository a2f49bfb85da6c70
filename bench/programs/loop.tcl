proc main {n} {
  set s 0
  for {set i 1} {$i <= $n} {incr i} { set s [expr {$s + $i * 2 % 7}] }
  return $s
}
puts [main [lindex $argv 0]]

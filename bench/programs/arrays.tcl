proc main {n} {
  set a {}
  for {set i 1} {$i <= $n} {incr i} { lappend a [expr {($i % 1000) * ($i % 1000)}] }
  set s 0
  foreach v $a { set s [expr {($s + $v) % 1000000}] }
  return $s
}
puts [main [lindex $argv 0]]

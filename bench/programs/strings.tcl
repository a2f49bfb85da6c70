proc main {n} {
  set t ""; set total 0
  for {set i 1} {$i <= $n} {incr i} {
    append t $i
    if {[string length $t] > 10000} { incr total [string length $t]; set t "" }
  }
  return [expr {$total + [string length $t]}]
}
puts [main [lindex $argv 0]]

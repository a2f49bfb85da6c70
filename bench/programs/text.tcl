proc main {path} {
  set lines 0; set words 0; set hits 0
  set f [open $path r]
  set out [open out.txt w]
  fconfigure $out -translation crlf
  while {[gets $f line] >= 0} {
    incr lines
    incr words [regexp -all {[^ ]+} $line]
    if {[string first error $line] >= 0} { incr hits; puts $out $line }
  }
  close $f
  close $out
  return "$lines $words $hits"
}
puts [main [lindex $argv 0]]

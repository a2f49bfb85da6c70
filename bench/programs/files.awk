function main(n,    i, line, count, sum) {
  for (i = 1; i <= n; i++) print i > "bench.tmp"
  close("bench.tmp")
  count = 0; sum = 0
  while ((getline line < "bench.tmp") > 0) { count++; sum = (sum + line) % 1000000 }
  close("bench.tmp")
  system("rm -f bench.tmp")
  return count " " sum
}
BEGIN { print main(ARGV[1] + 0) }

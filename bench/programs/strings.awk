function main(n,    t, total, i) {
  t = ""; total = 0
  for (i = 1; i <= n; i++) {
    t = t i
    if (length(t) > 10000) { total += length(t); t = "" }
  }
  return total + length(t)
}
BEGIN { print main(ARGV[1] + 0) }

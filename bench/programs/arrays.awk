function main(n,    a, i, s) {
  for (i = 1; i <= n; i++) a[i] = (i % 1000) * (i % 1000)
  s = 0
  for (i = 1; i <= n; i++) s = (s + a[i]) % 1000000
  return s
}
BEGIN { print main(ARGV[1] + 0) }

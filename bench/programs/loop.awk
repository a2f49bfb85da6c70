function main(n,    s, i) {
  s = 0
  for (i = 1; i <= n; i++) s = s + i * 2 % 7
  return s
}
BEGIN { print main(ARGV[1] + 0) }

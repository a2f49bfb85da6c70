{
  lines++
  n = split($0, w, " ")
  words += n
  for (i = 1; i <= n; i++)
    if (w[i] == "needle") { hits++; print > "out.txt"; break }
}
END { print lines + 0, words + 0, hits + 0 }

{
  words += NF
  if (index($0, "error")) { hits++; printf "%s\r\n", $0 > "out.txt" }
}
END { print NR, words + 0, hits + 0 }

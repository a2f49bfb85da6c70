local function main(n)
  local a = {}
  for i = 1, n do a[i] = (i % 1000) * (i % 1000) end
  local s = 0
  for i = 1, n do s = (s + a[i]) % 1000000 end
  return s
end
print(main(tonumber(arg[1])))

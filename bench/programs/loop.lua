local function main(n)
  local s = 0
  for i = 1, n do s = s + i * 2 % 7 end
  return s
end
print(main(tonumber(arg[1])))

local function main(n)
  local t = ""; local total = 0
  for i = 1, n do
    t = t .. i
    if #t > 10000 then total = total + #t; t = "" end
  end
  return total + #t
end
print(main(tonumber(arg[1])))

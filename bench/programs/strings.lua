local n = tonumber(arg[1]); local t = ""; local total = 0
for i = 1, n do
  t = t .. i
  if #t > 10000 then total = total + #t; t = "" end
end
print(total + #t)

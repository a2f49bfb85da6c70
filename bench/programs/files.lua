local function main(n)
  local f = io.open("bench.tmp", "w")
  for i = 1, n do f:write(i, "\n") end
  f:close()
  local count, sum = 0, 0
  for line in io.lines("bench.tmp") do count = count + 1; sum = (sum + tonumber(line)) % 1000000 end
  os.remove("bench.tmp")
  return count .. " " .. sum
end
print(main(tonumber(arg[1])))

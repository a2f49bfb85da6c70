local function main(path)
  local lines, words, hits = 0, 0, 0
  local out = io.open("out.txt", "wb")
  for line in io.lines(path) do
    lines = lines + 1
    for _ in line:gmatch("[^ ]+") do words = words + 1 end
    if line:find("error", 1, true) then hits = hits + 1; out:write(line, "\r\n") end
  end
  out:close()
  return lines .. " " .. words .. " " .. hits
end
print(main(arg[1]))

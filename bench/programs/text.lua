local function main(path)
  local lines, words, hits = 0, 0, 0
  local out = io.open("out.txt", "w")
  for line in io.lines(path) do
    lines = lines + 1
    local found = false
    for w in line:gmatch("[^ ]+") do
      words = words + 1
      if w == "needle" then found = true end
    end
    if found then hits = hits + 1; out:write(line, "\n") end
  end
  out:close()
  return lines .. " " .. words .. " " .. hits
end
print(main(arg[1]))

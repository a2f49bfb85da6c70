n=$1; t=""; total=0; i=1
while [ "$i" -le "$n" ]; do
  t="$t$i"
  if [ "${#t}" -gt 10000 ]; then total=$((total + ${#t})); t=""; fi
  i=$((i + 1))
done
echo $((total + ${#t}))

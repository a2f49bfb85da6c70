n=$1; i=1
while [ "$i" -le "$n" ]; do echo "$i"; i=$((i + 1)); done > bench.tmp
count=0; sum=0
while read -r line; do count=$((count + 1)); sum=$(((sum + line) % 1000000)); done < bench.tmp
rm -f bench.tmp
echo "$count $sum"

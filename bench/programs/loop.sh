n=$1; s=0; i=1
while [ "$i" -le "$n" ]; do s=$((s + i * 2 % 7)); i=$((i + 1)); done
echo "$s"

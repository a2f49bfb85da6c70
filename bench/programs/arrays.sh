n=$1; i=1
while [ "$i" -le "$n" ]; do eval "a_$i=$(((i % 1000) * (i % 1000)))"; i=$((i + 1)); done
s=0; i=1
while [ "$i" -le "$n" ]; do eval "v=\$a_$i"; s=$(((s + v) % 1000000)); i=$((i + 1)); done
echo "$s"

# figures.sh: the arithmetic of the bench scripts, sourced by them.

# $1 / $2 with two decimals: the ratio that a bench line ends with.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The median of the numbers on standard input, one per line (the upper one of an even
# count).
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

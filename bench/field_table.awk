# The field length table in awk, the peer a user would write: per field position the smallest
# and largest length, the fewest and most fields, and the records read. Run with -v d=DELIM.
# Records end at CR or CR LF. A field that begins with a double quote runs to the next double
# quote and the character after the closing quote is dropped; otherwise a field runs to the
# delimiter. A delimiter at the end of the line starts no further field. A position a later
# record lacks gets the minimum 0. (1Ah, 00h and a CR right after an LF within a line, which
# the benchmark data never holds, are not handled.)
# Prints "records N", "fields FEWEST MOST" and "P MIN MAX" per position.
BEGIN { RS = "\r\n?"; most = 0; zeroTail = 1 }
{
  line = $0; n = 0; size = length(line); p = 1
  do {
    n++
    if (substr(line, p, 1) == "\"") {
      q = index(substr(line, p + 1), "\"")
      if (q == 0) { print "unclosed quote in record " NR > "/dev/stderr"; exit 1 }
      len = q - 1; closing = p + q
      p = (size - closing + 1 > 2) ? closing + 2 : size + 1
    } else {
      k = index(substr(line, p), d)
      if (k == 0) { len = size - p + 1; p = size + 1 } else { len = k - 1; p += k }
    }
    if (n > most) { lo[n] = len; hi[n] = len }
    else { if (len < lo[n]) lo[n] = len; if (len > hi[n]) hi[n] = len }
  } while (p <= size)
  if (NR == 1 || n < fewest) fewest = n
  if (n > most) { most = n; zeroTail = n + 1 }
  for (i = n + 1; i < zeroTail; i++) lo[i] = 0
  if (n + 1 < zeroTail) zeroTail = n + 1
}
END {
  print "records " NR
  print "fields " (NR ? fewest : 32000) " " most
  for (i = 1; i <= most; i++) print i " " lo[i] " " hi[i]
}

# debian-changelog.awk: writes CHANGELOG.md in the format of a Debian changelog, for the package.
#
#   awk -v package=NAME -v maintainer="NAME <ADDRESS>" -f debian-changelog.awk CHANGELOG.md
#
# Each released section "## VERSION - YYYY-MM-DD" becomes one entry; the "Unreleased" section and
# the text before the first release are left out, since no package version names them. A "###"
# heading becomes a "*" item whose list items are "-" items; a paragraph or a list item outside
# any heading is a "*" item of its own. Every item is wrapped again to fit in 80 columns.

BEGIN {
  width = 79
  in_release = 0
}

# The day of the week of a Gregorian date, for the date of the entry's trailer line.
function weekday(y, m, d,    k) {
  if (m < 3) {
    m += 12
    y -= 1
  }
  k = (d + int(13 * (m + 1) / 5) + y + int(y / 4) - int(y / 100) + int(y / 400)) % 7
  return substr("SatSunMonTueWedThuFri", 3 * k + 1, 3)
}

# Writes TEXT wrapped to the width, its first line after FIRST, the others after REST.
function wrap(text, first, rest,    n, words, i, line) {
  n = split(text, words, " ")
  line = first
  for (i = 1; i <= n; i++) {
    if (line != first && line != rest && length(line) + 1 + length(words[i]) > width) {
      print line
      line = rest
    }
    line = (line == first || line == rest) ? line words[i] : line " " words[i]
  }
  if (line != first && line != rest) {
    print line
  }
}

# Writes the item gathered so far, if any.
function flush() {
  if (item == "") {
    return
  }
  if (nested) {
    wrap(item, "    - ", "      ")
  } else {
    wrap(item, "  * ", "    ")
  }
  item = ""
}

function close_release() {
  flush()
  if (in_release) {
    print ""
    print " -- " maintainer "  " trailer_date
  }
  in_release = 0
}

/^## / {
  close_release()
  if (match($0, /^## [0-9][0-9.]* - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/)) {
    split($0, parts, " ")
    split(parts[4], date, "-")
    if (entries++ > 0) {
      print ""
    }
    print package " (" parts[2] ") unstable; urgency=medium"
    print ""
    months = "JanFebMarAprMayJunJulAugSepOctNovDec"
    trailer_date = sprintf("%s, %02d %s %04d 00:00:00 +0000",
                           weekday(date[1] + 0, date[2] + 0, date[3] + 0), date[3],
                           substr(months, 3 * (date[2] - 1) + 1, 3), date[1])
    in_release = 1
    nested = 0
  }
  next
}

!in_release { next }

/^### / {
  flush()
  nested = 0
  item = substr($0, 5) ":"
  flush()
  nested = 1
  next
}

/^- / {
  flush()
  item = substr($0, 3)
  next
}

/^[ \t]*$/ {
  flush()
  next
}

{
  sub(/^[ \t]+/, "")
  item = (item == "") ? $0 : item " " $0
}

END {
  close_release()
}

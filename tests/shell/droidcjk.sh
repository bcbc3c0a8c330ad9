#!/bin/sh
# Runs a program with Droid Sans Fallback as the only font for Chinese (fonts-droid-fallback),
# as on desktops without Noto CJK: a private fontconfig set-up hides the Noto CJK faces.
#
#   droidcjk.sh program args...
dir=$(mktemp -d "${TMPDIR:-/tmp}/tq-droid-cjk-XXXXXX") || exit 99
cat >"$dir/fonts.conf" <<'CONF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <selectfont>
    <rejectfont>
      <glob>*/Noto*CJK*</glob>
    </rejectfont>
  </selectfont>
</fontconfig>
CONF
export FONTCONFIG_FILE="$dir/fonts.conf"
chinese=$(fc-list ":charset=589e 76ca" family | sort -u) # 增益
if [ "$chinese" != "Droid Sans Fallback" ]; then
  echo "droidcjk.sh: the fonts for Chinese are not Droid Sans Fallback alone: $chinese" >&2
  rm -rf "$dir"
  exit 99
fi
"$@"
rc=$?
rm -rf "$dir"
exit $rc

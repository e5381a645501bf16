# The screenshots of the README's Windows table: the program of the zip,
# unpacked, under Wine on a virtual X display, with Wine's stand-ins for
# Arial, Times New Roman and Courier New set to the metric-compatible
# Liberation faces (scripts/lib/wine-run.sh sets them in its Windows folder),
# so that each text is as wide as on Windows.
take_screenshots() {
  local folder=$out/screenshots shots=$repo/docs/screenshots
  rm -rf "$folder"
  mkdir -p "$folder"
  (cd "$folder" && unzip -q "$out/$portable_name.zip")
  # A Windows folder of their own, with its font stand-ins: the session ends
  # by stopping every Windows program of its folder.
  local prefix=$folder/wine
  WINEPREFIX=$prefix "$repo/scripts/lib/wine-run.sh" "$cache" cmd /c exit
  # Qt's own FreeType engine draws the text: through Wine's GDI the thin
  # glyphs ("I", "!") of the Liberation faces vanish at the windows' small
  # sizes, which Windows' own faces never do.
  WINEQT_QPA_PLATFORM="windows:fontengine=freetype" \
    WINEPREFIX=$prefix xvfb-run -a -s "-screen 0 1280x960x24 -dpi 96" \
    "$repo/scripts/lib/windows/screenshot-session.sh" "$folder/$portable_name" "$folder"
  # Cut to the windows: the desktop's colour all round goes.
  convert "$folder/main.png" -fuzz 1% -trim +repage "$shots/windows-main.png"
  convert "$folder/devices.png" -fuzz 1% -trim +repage "$shots/windows-devices.png"
  echo "Screenshots: $shots/windows-main.png, $shots/windows-devices.png"
}

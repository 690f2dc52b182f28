; The report on the desktop in the Windows installer (included by CPack's NSIS script).
; "Hartmann-Fit Bericht" in "Open with" for .csv and .txt files: a ProgID of its own that runs
; the program with --desktop-report on the file, listed among each type's OpenWithProgids (the
; file types' own programs stay as they are).
WriteRegStr SHCTX "Software\Classes\hartmann-fit.Bericht" "" "Hartmann-Fit Bericht"
WriteRegStr SHCTX "Software\Classes\hartmann-fit.Bericht\DefaultIcon" "" "$INSTDIR\bin\hartmann-fit.exe,0"
WriteRegStr SHCTX "Software\Classes\hartmann-fit.Bericht\shell\open" "FriendlyAppName" "Hartmann-Fit Bericht"
WriteRegStr SHCTX "Software\Classes\hartmann-fit.Bericht\shell\open\command" "" '"$INSTDIR\bin\hartmann-fit.exe" --desktop-report "%1"'
WriteRegStr SHCTX "Software\Classes\.csv\OpenWithProgids" "hartmann-fit.Bericht" ""
WriteRegStr SHCTX "Software\Classes\.txt\OpenWithProgids" "hartmann-fit.Bericht" ""

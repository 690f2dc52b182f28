; The Start-menu entry of the report on the desktop: a file dialog for several files, their
; report as a page in the browser.
CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Hartmann-Fit Bericht.lnk" "$INSTDIR\bin\hartmann-fit.exe" "--desktop-report" "$INSTDIR\bin\hartmann-fit.exe" 0

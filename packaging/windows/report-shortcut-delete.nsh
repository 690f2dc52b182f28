; The uninstaller's side of report-shortcut.nsh ($MUI_TEMP is the Start-menu folder there).
Delete "$SMPROGRAMS\$MUI_TEMP\Hartmann-Fit Bericht.lnk"

; Takes back what report-entry-install.nsh registered.
DeleteRegValue SHCTX "Software\Classes\.csv\OpenWithProgids" "hartmann-fit.Bericht"
DeleteRegValue SHCTX "Software\Classes\.txt\OpenWithProgids" "hartmann-fit.Bericht"
DeleteRegKey SHCTX "Software\Classes\hartmann-fit.Bericht"

# Tests of the viewer's settings dialogs and exports.

# Tests of the viewer's printing, print preview and data list.

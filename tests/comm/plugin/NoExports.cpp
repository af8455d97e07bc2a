// A library that loads but offers none of the channel plug-in exports.
int qorTestNoExportsMarker = 1;

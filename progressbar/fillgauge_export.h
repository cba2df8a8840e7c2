// Export macro of the Fillgauge shared library: everything is hidden unless
// marked FILLGAUGE_EXPORT.
#pragma once

#include <QtCore/qglobal.h>

#if defined(FILLGAUGE_LIBRARY)
#define FILLGAUGE_EXPORT Q_DECL_EXPORT
#else
#define FILLGAUGE_EXPORT Q_DECL_IMPORT
#endif

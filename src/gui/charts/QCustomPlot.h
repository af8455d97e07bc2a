#pragma once

// QCustomPlot's header uses Qt's keywords, which the project switches off (QT_NO_KEYWORDS): they
// stand for their macro forms while it is read, and for nothing after it.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#define emit Q_EMIT
#define foreach Q_FOREACH
#include <qcustomplot.h>
#undef signals
#undef slots
#undef emit
#undef foreach

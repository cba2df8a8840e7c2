// Drawing of a ChartModel with QPainter: the layout of title, axes, labels,
// legend and plot, and the painting itself. Needs Qt Gui only (no widgets),
// so a chart can be drawn into a QImage or a printer page without a window.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

#include "ChartModel.h"

class QPainter;

namespace zq {

// How an axis writes its tick numbers: in fixed notation with the axis's
// decimals, or, when those texts would be too wide for the chart, in
// exponent notation with as few mantissa decimals as keep the ticks apart.
struct AxisLabelForm {
    bool exponent = false;
    int decimals = 0;
};

struct ChartLayout {
    QRect area;           // the whole chart; every label stays inside it
    QRect plot;           // the plot's pixels
    bool showY2 = false;  // the second Y axis is drawn on the right
    QRect titleRect;
    QRect legendRect;
    QRect xTitleRect;
    QRect scrollRect;     // empty without scroll bar
    int xLabelTop = 0;
    int xLabelHeight = 0;
    int xLabelWidth = 0;  // widest X label (sampled)
    int xLabelLimit = 0;  // point labels wider than this are cut with "…"
    int yLabelWidth = 0;
    int y2LabelWidth = 0;
    AxisLabelForm xForm, yForm, y2Form;
};

// 0x00BBGGRR -> QColor.
QColor toQColor(Color c);
// The font charts draw with unless told otherwise (a pixel size, so it scales
// with the painter's transform on any device).
QFont defaultChartFont();
PlotArea toPlotArea(const QRect& plot);

// The scroll bar's thumb in its track: the zoomed part of the whole X axis
// (the whole track while not zoomed).
QRect scrollThumb(const ChartModel& model, const QRect& track);

ChartLayout layoutChart(const ChartModel& model, const QRect& area, const QFont& font);
// Paints the whole chart into `area` of the painter's device, 1 unit = 1 pixel.
void renderChart(QPainter& painter, const ChartModel& model, const QRect& area,
                 const QFont& font);

}  // namespace zq

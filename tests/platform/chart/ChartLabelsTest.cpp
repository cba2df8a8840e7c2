// Axis labels of the chart drawing: numbers too wide for the chart switch to
// exponent notation so that the plot keeps its room, and every X label,
// turned or not, stays inside the chart's rectangle.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QLocale>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QTextItem>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "ChartModel.h"
#include "ChartRender.h"
#include "QtTestApp.h"

using namespace zq;

namespace {

[[maybe_unused]] auto* const kEnv = zq::test::addQtAppEnvironment("test_chart_labels");

// A paint device that records every text drawn on it with its box on the
// device (the painter's transform applied, clipping ignored), so that a test
// sees where a label lies even where the chart's clip would cut it.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QString text;
        QRectF box;
    };

    explicit TextRecorder(QSize size) : size_(size), engine_(this) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<Text> texts;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* device) : QPaintEngine(AllFeatures), device_(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & DirtyTransform)
                transform_ = state.transform();
        }
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            const QRectF r(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            device_->texts.push_back({item.text(), transform_.mapRect(r)});
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        Type type() const override { return User; }

    private:
        TextRecorder* device_;
        QTransform transform_;
    };

    QSize size_;
    mutable Engine engine_;
};

std::vector<TextRecorder::Text> drawnTexts(const ChartModel& m, const QRect& area, QSize device = {})
{
    TextRecorder rec(device.isEmpty() ? area.size() + QSize(area.x() * 2, area.y() * 2) : device);
    QPainter p(&rec);
    renderChart(p, m, area, defaultChartFont());
    p.end();
    return rec.texts;
}

// The viewer's chart: PV and SV on Y1, MV on Y2, titles, legends, one
// date-time label per point.
void viewerLikeChart(ChartModel& m, const std::vector<double>& pv, int angle)
{
    const int n = static_cast<int>(pv.size());
    m.openData(ChartData::Values, 3, n);
    for (int i = 0; i < n; ++i) {
        m.setValue(0, i, pv[static_cast<std::size_t>(i)]);
        m.setValue(1, i, 25);
        m.setValue(2, i, 40 + i % 7);
    }
    m.closeData(ChartData::Values);
    for (int i = 0; i < n; ++i) {
        char label[32];
        std::snprintf(label, sizeof label, "2024-03-05 13:%02d:%02d", i / 60 % 60, i % 60);
        m.setPointLabel(i, label);
    }
    m.setOnSecondAxis(2, true);
    m.setLegend(0, "PV");
    m.setLegend(1, "SV");
    m.setLegend(2, "MV");
    m.setAxisTitle(ChartAxis::X, "Date / Time");
    m.setAxisTitle(ChartAxis::Y, "PV / SV");
    m.setAxisTitle(ChartAxis::Y2, "MV");
    m.setAxisDecimals(ChartAxis::Y, 3);
    m.setAxisDecimals(ChartAxis::Y2, 1);
    m.setXLabelAngle(angle);
}

bool isXLabel(const QString& t) { return t.startsWith(QLatin1String("2024-03-05")); }

}  // namespace

// A legal value of -1E+308 in a log (or a scale of 1E+308) has tick numbers
// of over 300 digits in fixed notation; they are written in exponent form
// and the plot keeps its room.
TEST(ChartAxisLabels, HugeValuesSwitchToExponentFormAndThePlotKeepsItsRoom)
{
    struct Case {
        const char* name;
        double yMin, yMax;  // fixed Y1 scale; NaN: automatic from the data
        std::vector<double> pv;
    };
    const double automatic = std::nan("");
    const Case cases[] = {
        {"data -1E+308", automatic, automatic, {25, -1e308, 26, 27}},
        {"scale up to 1E+308", 0, 1e308, {25, 26, 27, 28}},
        {"scale -1E+308..1E+308", -1e308, 1e308, {25, 26, 27, 28}},
    };
    const QRect area(0, 0, 640, 400);
    const QRegularExpression exponent(QStringLiteral("^-?\\d([.,]\\d+)?E[+-]\\d+$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartModel m;
        viewerLikeChart(m, c.pv, 0);
        if (!std::isnan(c.yMin)) {
            m.setAxisMin(ChartAxis::Y, c.yMin);
            m.setAxisMax(ChartAxis::Y, c.yMax);
        }
        const ChartLayout L = layoutChart(m, area, defaultChartFont());
        EXPECT_GT(L.plot.width(), area.width() / 2);
        EXPECT_GT(L.plot.height(), area.height() / 3);
        EXPECT_TRUE(L.yForm.exponent);
        EXPECT_FALSE(L.y2Form.exponent);  // MV's 0..100 still fits in fixed form

        // Y1's numbers, left of the plot: short, in exponent form (or 0),
        // each reading back as a number of its tick's size.
        int y1Labels = 0;
        for (const auto& t : drawnTexts(m, area)) {
            if (t.box.right() > L.plot.left() || t.box.top() > L.plot.bottom() || t.text == QLatin1String("PV / SV"))
                continue;
            ++y1Labels;
            EXPECT_LT(t.box.width(), area.width() / 6.0) << t.text.toStdString();
            EXPECT_TRUE(t.text == QLatin1String("0") || exponent.match(t.text).hasMatch()) << t.text.toStdString();
            bool ok = false;
            QLocale::system().toDouble(t.text, &ok);
            EXPECT_TRUE(ok) << t.text.toStdString();
        }
        EXPECT_GE(y1Labels, 2);
    }

    // Ordinary numbers keep the axis's decimals in fixed notation.
    ChartModel m;
    viewerLikeChart(m, {25.5, 26, 27}, 0);
    m.setAxisMin(ChartAxis::Y, 0);
    m.setAxisMax(ChartAxis::Y, 1000000);
    const ChartLayout L = layoutChart(m, area, defaultChartFont());
    EXPECT_FALSE(L.yForm.exponent);
    std::set<QString> texts;
    for (const auto& t : drawnTexts(m, area))
        texts.insert(t.text);
    EXPECT_TRUE(texts.count(QLocale::system().toString(1000000.0, 'f', 3))) << "fixed 1000000.000 expected";
}

// The first and last X labels stand at the plot's edges; straight or turned
// by +-45 or +-90 degrees they stay whole inside the chart.
TEST(ChartAxisLabels, EveryXLabelStaysInsideTheChart)
{
    for (int angle : {0, 45, -45, 90, -90, 30}) {
        for (const QRect area : {QRect(0, 0, 600, 380), QRect(40, 30, 420, 300)}) {
            SCOPED_TRACE("angle " + std::to_string(angle) + ", width " + std::to_string(area.width()));
            ChartModel m;
            viewerLikeChart(m, std::vector<double>(40, 26.0), angle);
            const auto texts = drawnTexts(m, area);
            int labels = 0;
            bool first = false;
            for (const auto& t : texts) {
                if (!isXLabel(t.text))
                    continue;
                ++labels;
                first = first || t.text == QLatin1String("2024-03-05 13:00:00");
                const QRectF inside = QRectF(area).adjusted(-0.5, -0.5, 0.5, 0.5);
                EXPECT_TRUE(inside.contains(t.box))
                    << t.text.toStdString() << " at " << t.box.left() << ".." << t.box.right() << " x "
                    << t.box.top() << ".." << t.box.bottom();
            }
            EXPECT_GE(labels, 2);
            EXPECT_TRUE(first) << "the first point's label is drawn";
        }
    }
}

// A point label far wider than any date is cut with "…" instead of taking
// the plot's room.
TEST(ChartAxisLabels, OverlongPointLabelsAreCut)
{
    ChartModel m;
    viewerLikeChart(m, {1, 2, 3}, 45);
    const std::string huge(400, 'W');
    for (int i = 0; i < 3; ++i)
        m.setPointLabel(i, huge);
    const QRect area(0, 0, 600, 400);
    const ChartLayout L = layoutChart(m, area, defaultChartFont());
    EXPECT_GT(L.plot.height(), area.height() / 4);
    EXPECT_GT(L.plot.width(), area.width() / 3);
    bool cut = false;
    for (const auto& t : drawnTexts(m, area))
        if (t.text.startsWith(QLatin1Char('W'))) {
            cut = cut || t.text.endsWith(QChar(0x2026));
            EXPECT_TRUE(QRectF(area).adjusted(-0.5, -0.5, 0.5, 0.5).contains(t.box));
        }
    EXPECT_TRUE(cut);
}

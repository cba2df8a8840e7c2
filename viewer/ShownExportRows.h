// The viewer's displayed samples as export rows: display order, labels in
// the current X label format, made one at a time as the writer asks.
#pragma once

#include "ViewerExports.h"
#include "mdlZQ540_Plotta.h"

namespace zq {

class ShownExportRows : public ExportRows {
public:
    explicit ShownExportRows(const mdlZQ540_Plotta& m) : m_(m) {}
    std::size_t size() const override { return m_.ShownCount(); }
    void label(std::size_t i, std::string& out) const override { out = m_.gShownLabel(i); }
    double pv(std::size_t i) const override { return m_.gShownPV(i); }
    double sv(std::size_t i) const override { return m_.gShownSV(i); }
    double mv(std::size_t i) const override { return m_.gShownMV(i); }

private:
    const mdlZQ540_Plotta& m_;
};

}  // namespace zq

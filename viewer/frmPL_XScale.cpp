#include "frmPL_XScale.h"

#include "frmPL_Main.h"

namespace zq {

frmPL_XScale::frmPL_XScale(frmPL_Main& main, QWidget* parent) : QDialog(parent)
{
    Q_UNUSED(main);
    setWindowTitle(QStringLiteral("X-axis Scale"));
}

}  // namespace zq

/*
 * Creates the parameter forms and lends their raw pointer to the engine hook and the menu opener
 * while the caller keeps ownership; the destroy callback clears both, so the main window must
 * outlive the returned object.
 */
#include "ParameterSetup.h"

#include <QLabel>

#include "frmZQ540_Main.h"

namespace zq {

std::unique_ptr<ParameterForms> InstallParameterSetup(frmZQ540_Main& main, Clock& clock, Dialogs& dialogs) {
    auto forms = std::make_unique<ParameterForms>(main.module(), clock, dialogs);
    ParameterForms* f = forms.get();
    f->setOwner(&main);
    f->setMeterLabelSource([&main] { return main.lblMC_No ? main.lblMC_No->text() : QString(); });
    main.engine().setParameterWindowHook(f);
    main.setWindowOpener(MainMenu::mOnlineParameter, [f] { f->ShowParameter(); });
    f->setOnDestroy([&main] {
        main.engine().setParameterWindowHook(nullptr);
        main.setWindowOpener(MainMenu::mOnlineParameter, nullptr);
    });
    return forms;
}

}  // namespace zq

#include "repair/Declick.h"

#include <string>

#include "core/Services.h"

namespace vornel {

bool ScanParamsFit(const DeclickParams& p) {
    return p.ClickWidth >= 1 && p.WindowSize > p.ClickWidth + 3 && p.Shape >= csInstantRise &&
           p.Shape <= csBlip;
}

bool ScanParamsUsable(const DeclickParams& p) {
    if (ScanParamsFit(p)) return true;
    if (p.ClickWidth < 1 || p.WindowSize <= p.ClickWidth + 3) {
        ShowMessageText("Search Window Size (" + std::to_string(p.WindowSize) +
                            ") must be more than Max/Rel Click Width (" + std::to_string(p.ClickWidth) +
                            ") plus 3",
                        MsgKind::Error);
        return false;
    }
    ShowMessageText("Unknown Click Shape (" + std::to_string(p.Shape) + ")", MsgKind::Error);
    return false;
}

} // namespace vornel

// Progress-bar state (BALKEN, TACHO).
#pragma once

namespace karteo {

struct ProgressState {
    bool _showbalke = false;
    double lauf = 0, balken_lae = 1;
    double tlauf = 0, tb_laenge = 1;
};

}  // namespace karteo

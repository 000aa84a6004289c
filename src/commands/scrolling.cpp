#include "commands/scrolling.h"

#include "core/turn.h"

namespace mavu::commands {

Run scrolling(tasks::PageScrolling& workers, Mode m) {
    // The worker is started and left to run; the reply does not wait for it.
    const auto start = [&workers](int notches) {
        return [&workers, notches](Turn& t) {
            workers.start(t.io(), notches);
            t.reply("Starting page scrolling");
        };
    };
    return family_run("mouse and page scrolling", m,
                      {in_both_modes(has("move") && has("mouse"),
                                     [](Turn& t) {
                                         t.io().keys.move(2000, 0, 1);
                                         t.reply("Mouse moved");
                                     },
                                     {"Mavu move the mouse", "move my mouse"}),
                       // Up first: "scroll page up" also holds "scroll page".
                       in_both_modes(has("scroll page up"), start(tasks::k_scroll_up),
                                     {"Mavu scroll page up", "scroll page up please"}),
                       each_phrase({"scroll page down", "start page scrolling", "scroll page"},
                                   start(tasks::k_scroll_down),
                                   {"Mavu scroll page down", "start page scrolling"})});
}

}  // namespace mavu::commands

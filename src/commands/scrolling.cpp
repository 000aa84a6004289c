#include "commands/scrolling.h"

#include "commands/phrase_rules.h"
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
    return family_run(
        "mouse and page scrolling", m,
        {notation_row("Mavu&move&mouse", "move&mouse",
                      [](Turn& t) {
                          t.io().keys.move(2000, 0, 1);
                          t.reply("Mouse moved");
                      }),
         // Up first: "scroll page up" also holds "scroll page".
         notation_row("Mavu&scroll page up", "scroll page up", start(tasks::k_scroll_up)),
         notation_row("Mavu&scroll page down|Mavu&start page scrolling|Mavu&scroll page",
                      "scroll page down;start page scrolling;scroll page",
                      start(tasks::k_scroll_down))});
}

}  // namespace mavu::commands

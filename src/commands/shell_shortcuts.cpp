/*
 * Turns spoken phrases into fixed Windows key presses, each answered with a fixed text. The
 * constexpr tables hold all the data: an entry pairs two phrase texts, the first with alternatives
 * split by "|" and the second by ";", with a key script and a reply. Each public function hands
 * one table to key_rows and passes the result to family_run, so adding a shortcut means adding an
 * entry, not code. Replies are constants, so they tell what was asked for and not what the shell
 * did. Order counts where phrases overlap: a narrow entry has to stand before a broader one.
 */
#include "commands/shell_shortcuts.h"

#include <array>

namespace mavu::commands {
namespace {

// The replies keep their spelling ("Swithced", "Hided"): they are the program's own texts.
constexpr std::array k_shell_rows = {
    KeyRow{"Mavu&open&windows ink", "open windows ink workspace;open windows in workspace",
           "hotkey win,w", "Windows Ink Workspace opened"},
    KeyRow{"Mavu&open run command", "open run command", "hotkey win,r", "Run command opened"},
    KeyRow{"Mavu&show&tray icon|Mavu&show&hidden icon", "show&tray icons;show&hidden icons",
           "hotkey win,b; wait 0.5; press enter", "Showing tray icons.."},
    KeyRow{"Mavu&open&project&center|Mavu&open&project&settings",
           "open projector center;open project center;open projector settings;"
           "open project settings",
           "hotkey win,p", "I opened project settings"},
    KeyRow{"Mavu&switch&left&virtual desktop",
           "switch to the left virtual desktop;switch to the virtual desktop on the left",
           "hotkey win,ctrl,left", "Swithced to the left virtual desktop"},
    KeyRow{"Mavu&switch&right&virtual desktop",
           "switch to the right virtual desktop;switch to the virtual desktop on the right",
           "hotkey win,ctrl,right", "Swithced to the right virtual desktop"},
    KeyRow{"Mavu&close&virtual desktop",
           "Close virtual desktop;Close active virtual desktop;close virtual desktop;"
           "close active virtual desktop",
           "hotkey win,ctrl,f4", "I closed active virtual desktop"},
    KeyRow{"Mavu&create&virtual desktop", "create new virtual desktop", "hotkey win,ctrl,d",
           "I created new virtual desktop"},
    KeyRow{"Mavu&show&task view|Mavu&open&task view", "show&task view;open&task view",
           "hotkey win,tab", "Showing your tasks..."},
    KeyRow{"Mavu&open&windows search|Mavu&open&search", "open windows search;open search",
           "hotkey win,s", "Windows search opened"},
    KeyRow{"Mavu&maximize all except active window|Mavu&maximise all except active window",
           "maximize all except active window;maximise all except active window", "hotkey win,home",
           "I maximized all except active window"},
    KeyRow{"Mavu&minimize all except active window|Mavu&minimise all except active window",
           "minimize all except active window;minimise all except active window", "hotkey win,home",
           "I minimized all except active window"},
    KeyRow{"Mavu&restore&minimized windows|Mavu&restore&minimised windows",
           "restore minimized windows;restore minimised windows", "hotkey win,shift,m",
           "I minimized all windows"},
    KeyRow{"Mavu&minimize&windows|Mavu&minimise&windows",
           "minimize all windows;minimise all windows", "hotkey win,m", "I minimized all windows"},
    KeyRow{"Mavu&show&quick link menu|Mavu&open&quick link menu",
           "show&quick link menu;open&quick link menu", "hotkey win,x", "Quick Link menu opened"},
    KeyRow{"Mavu&view&open apps|Mavu&show&open apps|Mavu&view&opened apps|Mavu&show&opened apps",
           "view&open&apps;show&open&apps", "hotkey ctrl,alt,tab", "Here are all your opened apps"},
    KeyRow{"Mavu&open&windows start menu|Mavu&open&windows menu|Mavu&open&start menu",
           "open&windows start menu;open&windows menu;open&start menu", "press win",
           "I opened Windows start menu"},
    KeyRow{"Mavu&snap app&left|Mavu&snap window&left", "snap app&left;snap window&left",
           "hotkey win,left", "Snapped window to the left"},
    KeyRow{"Mavu&snap app&right|Mavu&snap window&right", "snap app&right;snap window&right",
           "hotkey win,right", "Snapped window to the right"},
    KeyRow{"Mavu&open&Emoji panel", "open&Emoji panel", "hotkey win,.", "Emoji panel opened"},
    KeyRow{"Mavu&lock device", "lock device", "hotkey win,l", "Device locked"},
    KeyRow{"Mavu&display desktop|Mavu&hide all windows|Mavu&hide desktop",
           "display desktop;hide all windows", "hotkey win,d",
           "Hided all apps and displayed desktop"},
    KeyRow{"", "hide desktop;height desktop", "hotkey win,d",
           "Displayed all apps and hided desktop"},
    KeyRow{"Mavu&create new folder",
           "create new folder",
           "hotkey ctrl,shift,n",
           "I created new folder if you are in the File Explorer",
           {},
           "If you are in File Explorer then I created new folder"},
    KeyRow{"Mavu&switch between app|Mavu&switch between open app",
           "switch between app;switch between open app", "hotkey alt,tab",
           "I pressed 'alt' and 'tab'"},
    KeyRow{"Mavu&open&Action Centre|Mavu&open&notification centre|Mavu&open&notification center|"
           "Mavu&open&notification bar",
           "open&Action Centre;open&notification center;open&notification bar", "hotkey win,a",
           "I opened action center"},
    KeyRow{"Mavu&open&clipboard", "open&clipboard", "hotkey win,v", "Clipboard opened"},
};

// Minimizing takes three chords because Win+Down moves a window one step at a time: Win+Up
// maximizes it, the first Win+Down restores it and the second minimizes it. Starting from the
// maximized state makes two steps down right whatever size the window had before. The waits keep
// the chords apart. Full screen presses a plain f with no modifier, so it works only where the
// focused program gives f that meaning, as many video pages do.
constexpr std::array k_window_rows = {
    KeyRow{"Mavu&reload&page|Mavu&reload&tab", "reload&page;reload&tab", "hotkey ctrl,r",
           "I reloaded page"},
    // Up first, so that the window is maximised before the two steps down.
    KeyRow{"Mavu&hide&window|Mavu&minimize&window|Mavu&minimise&window",
           "hide&window;minimize&window;minimise&window",
           "hotkey win,up; wait 0.1; hotkey win,down; wait 0.1; hotkey win,down",
           "Window minimized"},
    KeyRow{"Mavu&maximize&app|Mavu&maximise&app|Mavu&maximize&window|Mavu&maximise&window",
           "maximize&app;maximise&app;maximize&window;maximise&window", "hotkey win,up",
           "Window maximized"},
    KeyRow{"Mavu&full screen", "full screen", "press f", "Entered full screen mode"},
    KeyRow{"Mavu&show&connection", "show&connection", "hotkey win,k", "Here are your connections"},
};

// Alt+F4 closes a whole window and Ctrl+W, in browsers, only the current tab, so these two scripts
// must stay with their own phrases. Every phrase in the second text starts with "=", unlike those
// in the other two tables; keep the mark when adding a spelling here.
constexpr std::array k_tab_rows = {
    KeyRow{"Mavu&close&window", "=close the window;=close window", "hotkey Alt,F4",
           "Window was closed"},
    KeyRow{"Mavu&close tab", "=close tab", "hotkey ctrl,w", "Tab was closed"},
    KeyRow{"Mavu&open tab|Mavu&open new tab", "=open tab;=open new tab in browser;=open new tab",
           "hotkey ctrl,t", "New tab was opened"},
};

}  // namespace

// Row order carries meaning in this table. "Mavu restore minimized windows" also holds the parts
// "minimize" and "windows", so the restore entry has to stay above the one for minimizing all
// windows. Win+Home and Win+D are toggles in Windows, which is why opposite requests share a chord
// and differ only in phrases and reply.
Run shell_shortcuts(Mode mode) {
    return family_run("shell shortcuts", mode, key_rows(k_shell_rows));
}

// The patterns here are broad. "Mavu minimize all windows" holds every part of
// "Mavu&minimize&window" too, so if this family were tried before shell_shortcuts, one window
// would be minimized instead of all.
Run window_keys(Mode mode) {
    return family_run("window keys", mode, key_rows(k_window_rows));
}

// "Mavu&close&window" lets other words stand between its parts, as in "Mavu close this window",
// while "close tab" is a single part and needs its two words side by side.
Run windows_and_tabs(Mode mode) {
    return family_run("windows and tabs", mode, key_rows(k_tab_rows));
}

}  // namespace mavu::commands

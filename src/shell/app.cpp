#include "shell/app.h"

#include <algorithm>
#include <cstdlib>
#include <sqlite3.h>

#include "doc-core/html_write.h"
#include "doc-core/model.h"
#include "shell/open_url.h"
#include "shell/text.h"
#include "shell/tr.h"
#include "store/titles.h"
#include "views/open.h"

namespace shell {
namespace {

// Start steps 5 to 8: the theme, then on a first run (no live space) the welcome document and
// page in the drafts folder of the space `current_space` makes.
// The welcome page's id goes to `welcome`: it is what the first start opens.
bool first_start(Store& store, std::optional<std::string>& welcome) {
  bool dark = store.meta("dark") == std::optional<std::string>("1");
  bool first_run = store.spaces().empty();
  std::optional<Space> space = store.current_space();
  if (first_run && space) {
    std::optional<std::string> folder = store.drafts_folder(space->id);
    store.create_item(space->id, folder, "doc", welcome_doc());
    welcome = store.create_item(space->id, folder, "note", welcome_page(lang_vi()));
  }
  return dark;
}

void set_meta(Store& store, const char* key, const std::string& value) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(store.conn, "INSERT INTO meta (k, v) VALUES (?1, ?2) ON CONFLICT(k) DO UPDATE SET v = ?2",
                         -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return;
  }
  sqlite3_bind_text(st, 1, key, -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  sqlite3_step(st);
  sqlite3_finalize(st);
}

// Whether the item is live: listed among its space's items (not in the trash, nor inside a
// folder that is). The sidebar already holds the list of its own space.
bool is_live(Store& store, const Sidebar& sidebar, const store::Item& item) {
  auto listed = [&](const std::vector<store::Item>& items) {
    return std::any_of(items.begin(), items.end(), [&](const store::Item& it) { return it.id == item.id; });
  };
  if (sidebar.space && sidebar.space->id == item.space_id) return listed(sidebar.items);
  return listed(store.items(item.space_id));
}

}  // namespace

std::optional<platform::Instant>& started() {
  static std::optional<platform::Instant> t;
  return t;
}

std::string welcome_doc() {
  model::Doc doc;
  doc.title = "Welcome to Doc";
  doc.page = model::PageSize::A4;
  model::Para heading;
  heading.ptype = model::PType::H1;
  heading.runs = {model::Run::text_run("Doc")};
  model::Marks bold;
  bold.bold = true;
  model::Para intro;
  intro.runs = {model::Run::text_run("Doc is a "), model::Run::text_run("paged", bold),
                model::Run::text_run(" document editor: write, format and print your documents page by page.")};
  doc.blocks = {model::Block(heading), model::Block(intro), model::Block(model::Para{})};
  return html::to_source(doc);
}

std::string welcome_page(bool vi) {
  if (vi)
    return "# Chào mừng tới Vornic\n"
           "Trang chữ viết bằng **Markdown**. Mọi thứ lưu trên máy này.\n"
           "\n"
           "- Ctrl+N trang mới, Ctrl+Shift+N Doc mới\n"
           "- Ctrl+K mở nhanh, Ctrl+\\ ẩn / hiện thanh bên\n"
           "- Bấm tên space ở trên để đổi space";
  return "# Welcome to Vornic\n"
         "Pages are written in **Markdown**. Everything is saved on this device.\n"
         "\n"
         "- Ctrl+N new page, Ctrl+Shift+N new Doc\n"
         "- Ctrl+K quick open, Ctrl+\\ toggle the sidebar\n"
         "- Click the space name above to switch spaces";
}

App::App(Store s, const platform::Clock& c, Services sv)
    : clock(c),
      services(std::move(sv)),
      store(std::move(s)),
      dark(first_start(store, welcome_)),
      sidebar(store.current_space()),
      fonts(),
      prof(std::getenv("VORNIC_PROF") != nullptr),
      press_at(c.now() - std::chrono::seconds(5)),
      blink_at(c.now() + std::chrono::milliseconds(530)) {
  reload_tree();
  // The first start opens the welcome page, also when both welcome items carry the same time
  // of change (the newest item would then be either).
  if (welcome_ && store.item(*welcome_)) {
    open_item(*welcome_);
    return;
  }
  // Reopen the last item when it is live in a live space, else the newest item of the space.
  if (std::optional<std::string> last = store.meta("last")) {
    if (auto found = store.item(*last)) {
      const std::string& sid = found->first.space_id;
      auto spaces = store.spaces();
      bool space_live = std::any_of(spaces.begin(), spaces.end(), [&](const Space& sp) { return sp.id == sid; });
      if (space_live && is_live(store, sidebar, found->first)) {
        open_item(*last);
        return;
      }
    }
  }
  if (sidebar.space)
    if (std::optional<std::string> id = store.latest_item(sidebar.space->id)) open_item(*id);
}

bool App::open_url(std::string_view url) { return shell::open_url(url); }

void App::status(std::string_view message) {
  view_message = strip_controls(message);
  view_message_until = now() + std::chrono::seconds(4);
  request_redraw();
}

void App::request_redraw() {
  if (gfx && gfx->window) gfx->window->request_redraw();
}

void App::reload_tree() {
  std::optional<Space> space = sidebar.space ? sidebar.space : store.current_space();
  if (space) {
    sidebar.folders = store.folders(space->id);
    sidebar.items = store.items(space->id);
  } else {
    sidebar.folders.clear();
    sidebar.items.clear();
  }
  sidebar.space = space;
  sidebar.dark = dark;
  sidebar.current = current;
  sidebar.footer = std::string(tr("Lưu trên máy này", "Saved on this device"));
  sidebar.rebuild();
}

void App::open_content(const std::string& kind, const std::string& source) {
  if (kind == "note") {
    auto page = std::make_unique<Page>(source, fonts);
    page->ed.palette = page_palette(dark);
    page->ed.focused = focused;
    content.v = std::move(page);
    return;
  }
  if (kind == "doc") {
    auto d = std::make_unique<DocContent>(DocContent{editor::Editor::from_source(source), {}, {}});
    d->ed.theme = dark ? paint::Theme::dark() : paint::Theme::light();
    d->ed.focused = focused;
    content.v = std::move(d);
    return;
  }
  {
    ViewCtx c = ctx();
    if (std::unique_ptr<View> v = views::open(kind, source, c)) {
      v->set_focused(focused);
      content.v = std::move(v);
      return;
    }
  }
  content.v = Unsupported{kind};
}

void App::open_item(const std::string& id) {
  if (!leave(id)) return;  // the open item could not be saved: it stays open
  auto found = store.item(id);
  if (!found) return;
  auto& [item, source] = *found;
  if (!sidebar.space || sidebar.space->id != item.space_id) {
    store.open_space(item.space_id);
    sidebar.space.reset();
    for (Space& sp : store.spaces())
      if (sp.id == item.space_id) sidebar.space = sp;
    reload_tree();
  }
  // The view is built with the id of the item being opened.
  std::optional<std::string> previous = std::exchange(current, id);
  open_content(item.kind, source);
  current = previous;
  if (item.kind == "doc" || item.kind == "db") edit = store.meta("open_mode") != std::optional<std::string>("view");
  else edit = true;
  if (View* v = content.view(); v && v->has_preview()) edit = false;
  current = id;
  save_failed = false;
  set_meta(store, "last", id);
  sidebar.current = id;
  sidebar.sel = id;
  sidebar.reveal(id);
  apply_mode();
  poke();
}

void App::apply_mode() {
  bool read_only = !edit;
  if (DocContent* d = content.doc()) d->ed.read_only = read_only;
  else if (Page* p = content.page()) p->ed.read_only = read_only;
  else if (View* v = content.view()) v->set_read_only(read_only);
}

void App::create(const std::string& kind, const std::string& source) {
  if (!leave(std::nullopt)) return;
  if (!sidebar.space) return;
  std::optional<std::string> folder = sidebar.target_folder();
  if (!folder) folder = store.drafts_folder(sidebar.space->id);
  std::optional<std::string> id = store.create_item(sidebar.space->id, folder, kind, source);
  if (folder) sidebar.open.insert(*folder);
  reload_tree();
  if (!id) return;
  open_item(*id);
  edit = true;
  apply_mode();
}

void App::duplicate(const std::string& id) {
  flush();
  auto found = store.item(id);
  if (!found) return;
  auto& [item, source] = *found;
  std::string title = store::title_of(item.kind, source);
  std::string copy = source;
  if (!title.empty()) {
    std::string named = title + " " + std::string(tr("(bản sao)", "(copy)"));
    copy = store::rename_source(item.kind, source, named);
  }
  std::optional<std::string> new_id = store.create_item(item.space_id, item.folder_id, item.kind, copy);
  if (!new_id) return;
  if (auto b = store.blob(id)) store.put_blob(*new_id, b->name, b->mime, b->data);
  if (auto d = store.data(id)) store.set_data(*new_id, *d);
  reload_tree();
  open_item(*new_id);
}

void App::side_click(const Hit& hit, uint16_t button, float x, float y) {
  if (button == 0) {
    switch (hit.kind) {
      case Hit::PageButton:
        create("note", "");
        break;
      case Hit::DocButton:
        create("doc", "");
        break;
      case Hit::FolderButton:
        act(overlay::Act::NewFolderPrompt, "");
        break;
      case Hit::Header:
        space_menu();
        break;
      case Hit::MenuButton:
        new_menu(overlay::Point{x, y});
        break;
      case Hit::SearchButton:
        quick_open();
        break;
      case Hit::Footer:
        footer_menu(x, y);
        break;
      case Hit::FolderRow:
        if (!sidebar.open.erase(hit.id)) sidebar.open.insert(hit.id);
        sidebar.sel = hit.id;
        sidebar.rebuild();
        break;
      case Hit::ItemRow:
        open_item(hit.id);
        break;
      case Hit::Blank:
        sidebar.sel.reset();
        break;
      default:
        break;
    }
  } else if (button == 1) {
    if (hit.kind == Hit::Header) {
      space_menu();
    } else if (hit.kind == Hit::FolderRow || hit.kind == Hit::ItemRow) {
      sidebar.sel = hit.id;
      row_menu(hit.id, hit.kind == Hit::FolderRow, x, y);
    }
  } else {
    return;
  }
  poke();
}

void App::user_event(platform::Loop& loop, UserEvent event) {
  // Menu commands: only quitting is run until the menu bar arrives.
  if (event.command == "quit") close(loop);
}

}  // namespace shell

#include "shell/app.h"

#include <algorithm>
#include <cstdlib>

#include "base/text.h"
#include "base/tr.h"
#include "platform/launcher.h"
#include "shell/open_url.h"
#include "store/kinds.h"
#include "store/titles.h"
#include "views/open.h"
#include "views/seeds.h"

namespace shell {
namespace {

// The theme, then on a first run (no live space) the welcome document and page in the drafts
// folder of the space `current_space` makes.
// The welcome page's id goes to `welcome`: it is what the first start opens.
bool first_start(Store& store, std::optional<std::string>& welcome) {
  bool dark = store.meta("dark") == std::optional<std::string>("1");
  bool first_run = store.spaces().empty();
  std::optional<Space> space = store.current_space();
  if (first_run && space) {
    std::optional<std::string> folder = store.drafts_folder(space->id);
    store.create_item(space->id, folder, "doc", views::welcome_doc());
    welcome = store.create_item(space->id, folder, "note", views::welcome_page(lang_vi()));
  }
  return dark;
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

App::App(Store s, const platform::Clock& c, Services sv)
    : clock(c),
      services(std::move(sv)),
      store(std::move(s)),
      dark(first_start(store, welcome_)),
      sidebar(store.current_space()),
      fonts(),
      prof(std::getenv("VORNIC_PROF") != nullptr),
      press_at(c.now() - std::chrono::seconds(5)),
      blink_at(c.now() + kBlinkPhase) {
  if (services.dialogs) {
    framed_dialogs = std::make_unique<FramedDialogs>(*services.dialogs, [this] { repaint(); });
    services.dialogs = framed_dialogs.get();
  }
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

bool App::open_url(std::string_view url) {
  // The opener is watched without waiting; its failure goes to the view that asked, while that
  // view is still the open one.
  View* asking = content.view();
  const std::string id = current.value_or(std::string());
  std::weak_ptr<const bool> alive = alive_;
  return shell::open_url(url, [this, alive, asking, id](const platform::Ended& e) {
    if (e.ok() || alive.expired() || !asking || content.view() != asking || current.value_or(std::string()) != id)
      return;
    asking->open_failed(opener_failure(e));
    request_redraw();
  });
}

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
  sidebar.footer = footer_text();
  sidebar.rebuild();
}

void App::open_content(const std::string& id, const std::string& kind, const std::string& source) {
  ViewCtx c = ctx_for(id);
  if (std::unique_ptr<View> v =
          services.make_view ? services.make_view(kind, source, c) : views::open(kind, source, c)) {
    v->set_focused(focused);
    content.v = std::move(v);
    return;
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
  open_content(id, item.kind, source);
  const bool by_setting = store::kind(item.kind).open == store::OpenMode::Setting;
  edit = !by_setting || store.meta("open_mode") != std::optional<std::string>("view");
  if (View* v = content.view(); v && v->has_preview()) {
    edit = false;
    // The engine loads while the window and the page's first frame are made.
    if (!web && services.preload_web) services.preload_web();
  }
  current = id;
  set_save_failed(false);
  // A failure is ignored. Reopening the item it already names (every start) writes nothing,
  // so that the start does not wait for the disk.
  if (store.meta("last") != std::optional<std::string>(id)) store.set_meta("last", id);
  sidebar.current = id;
  sidebar.sel = id;
  sidebar.reveal(id);
  apply_mode();
  poke();
}

void App::apply_mode() {
  if (View* v = content.view()) v->set_read_only(!edit);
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
  store.copy_images(id, *new_id);
  reload_tree();
  open_item(*new_id);
}

void App::side_click(const Hit& hit, uint16_t button, float x, float y) {
  if (button == 0) {
    switch (hit.kind) {
      case Hit::PageButton: create("note", ""); break;
      case Hit::DocButton: create("doc", ""); break;
      case Hit::FolderButton: act(overlay::Act::NewFolderPrompt, ""); break;
      case Hit::Header: space_menu(); break;
      case Hit::MenuButton: new_menu(overlay::Point{x, y}); break;
      case Hit::SearchButton: quick_open(); break;
      case Hit::Footer: footer_menu(x, y); break;
      case Hit::FolderRow:
        if (!sidebar.open.erase(hit.id)) sidebar.open.insert(hit.id);
        sidebar.sel = hit.id;
        sidebar.rebuild();
        break;
      case Hit::ItemRow: open_item(hit.id); break;
      case Hit::Blank: sidebar.sel.reset(); break;
      default: break;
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

}  // namespace shell

// The real program in a pseudo-terminal against `tickvane-feed serve`, the
// demo market, on an ephemeral port: connecting, the served rows in the
// summary and the table, the tab keys, the search, paging, the server going
// away and coming back, quitting, and one run over wss.
#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client_terminal.hpp"
#include "feed/decode/decode.hpp"
#include "shell/main_loop.hpp"
#include "support/feed_process.hpp"
#include "support/pty_session.hpp"
#include "support/screen_reading.hpp"
#include "support/temp_dir.hpp"
#include "support/tls_test_certs.hpp"
#include "tui/output/cell.hpp"
#include "tui/output/style.hpp"

namespace tv::shell {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t footer_row = rows - 2;
const std::size_t page =
    visible_rows_for(base::Result<tui::TerminalSize>{tui::TerminalSize{columns, rows}});  // the table's data rows
constexpr const char* seed = "11";
constexpr const char* symbol_count = "80";

const std::vector<std::string> tab_captions{"[1:Volume]", "[2:Gainers]", "[3:Losers]",  "[4:Gaps]",
                                            "[5:Active]", "[6:HOD]",     "[7:Vol/Min]", "[8:All]"};

// The rows of the first message a plain WebSocket client of the server gets,
// decoded by the client's own decoder: what the screen should show.
std::vector<model::SymbolRow> served_rows(std::uint16_t port) {
    test_support::FeedClient client(port);
    const test_support::FeedClient::Read first = client.read(screen_limit);
    if (first.outcome != test_support::FeedClient::Read::message) {
        ADD_FAILURE() << "no first message from the server on port " << port;
        return {};
    }
    feed::DecodeResult decoded = feed::decode_message(first.text);
    auto* message = std::get_if<feed::WsMessage>(&decoded);
    auto* snapshot = message ? std::get_if<feed::Snapshot>(message) : nullptr;
    if (snapshot == nullptr) {
        ADD_FAILURE() << "the first message is not a snapshot";
        return {};
    }
    return std::move(snapshot->symbols);
}

// Rows with a price, in the byte order of "8:All".
std::vector<std::string> all_tab_symbols(const std::vector<model::SymbolRow>& served) {
    std::vector<std::string> symbols;
    for (const model::SymbolRow& row : served) {
        if (row.last > 0) symbols.push_back(row.sym);
    }
    std::sort(symbols.begin(), symbols.end());
    return symbols;
}

// The footer's "position/count", or empty.
std::string footer_position(const test_support::PtySession& session) {
    const std::string line = session.line(footer_row);
    const std::string_view lead = "q:quit  ";
    std::size_t start = line.find(lead);
    if (start == std::string::npos) return "";
    start += lead.size();
    return line.substr(start, line.find(' ', start) - start);
}

class DemoFeed : public ::testing::Test {
protected:
    void start_client(const std::string& url, std::vector<std::string> env = {},
                      const std::string& program = client_program()) {
        test_support::PtyOptions options = client_terminal(program, {"--url", url, "--max-rows", "1000"});
        options.env.insert(options.env.end(), env.begin(), env.end());
        options.unset_env = {"NO_COLOR"};
        session = std::make_unique<test_support::PtySession>(options);
        ASSERT_TRUE(session->started()) << session->start_error();
        ASSERT_TRUE(session->wait_until(
            [](const test_support::PtySession& s) { return s.line(tab_bar_row).find("[8:All]") != std::string::npos; },
            start_limit))
            << dump();
    }

    std::string dump() const {
        std::string out = "\n";
        for (const std::string& line : session->lines()) out += "|" + line + "\n";
        return out;
    }

    static bool status_is(const test_support::PtySession& s, std::string_view status) {
        const std::string line = s.line(status_row);
        const bool disconnected = line.find("● Disconnected ") != std::string::npos;
        return status == "Connected" ? !disconnected && line.find("● Connected  │") != std::string::npos : disconnected;
    }

    bool wait_for_status(std::string_view status, std::chrono::milliseconds limit = screen_limit) {
        return session->wait_until([&](const test_support::PtySession& s) { return status_is(s, status); }, limit);
    }

    bool wait_for_symbols(const std::vector<std::string>& expected) {
        return session->wait_until(
            [&](const test_support::PtySession& s) {
                return test_support::listed_symbols(s, first_table_row) == expected;
            },
            screen_limit);
    }

    bool wait_for_footer(const std::string& position) {
        return session->wait_until([&](const test_support::PtySession& s) { return footer_position(s) == position; },
                                   screen_limit);
    }

    std::unique_ptr<test_support::PtySession> session;
};

TEST_F(DemoFeed, ShowsTheServedMarketAndAnswersTabSearchAndPageKeys) {
    test_support::FeedServer server({"--seed", seed, "--symbols", symbol_count, "--interval", "250"});
    ASSERT_NE(server.port(), 0) << "the demo server did not start";
    const std::vector<std::string> all = all_tab_symbols(served_rows(server.port()));
    ASSERT_GT(all.size(), page) << "enough rows to page";
    const std::string count = std::to_string(all.size());

    start_client("ws://127.0.0.1:" + std::to_string(server.port()) + "/ws");
    ASSERT_TRUE(wait_for_status("Connected")) << dump();
    EXPECT_TRUE(session->wait_until(
        [&](const test_support::PtySession& s) {
            return s.line(status_row).find("│  " + count + " symbols  │") != std::string::npos;
        },
        screen_limit))
        << "served " << count << dump();
    const int dot = test_support::column_of(session->screen(), status_row, "●");
    ASSERT_GE(dot, 0) << dump();
    EXPECT_EQ(session->cell(static_cast<std::uint16_t>(dot), status_row).fg, tui::colors::Green);

    // Each tab key shows its caption as the current one (Black on White, bold), and only it.
    struct CellStyle {
        tui::Color fg;
        tui::Color bg;
        std::uint16_t attrs;
        bool operator==(const CellStyle&) const = default;
    };
    const CellStyle current{tui::colors::Black, tui::colors::White, tui::Bold};
    const CellStyle other{tui::colors::DarkGray, tui::colors::Default, tui::NoAttr};
    for (std::size_t tab = 0; tab < tab_captions.size(); ++tab) {
        SCOPED_TRACE(tab_captions[tab]);
        ASSERT_TRUE(session->send(std::string(1, static_cast<char>('1' + tab))));
        const auto shown = [&](const test_support::PtySession& s) {
            for (std::size_t i = 0; i < tab_captions.size(); ++i) {
                const int x = test_support::column_of(s.screen(), tab_bar_row, tab_captions[i]);
                if (x < 0) return false;
                for (std::size_t dx = 0; dx < tab_captions[i].size(); ++dx) {
                    const tui::Cell cell = s.cell(static_cast<std::uint16_t>(x + dx), tab_bar_row);
                    if (CellStyle{cell.fg, cell.bg, cell.attrs} != (i == tab ? current : other)) {
                        return false;
                    }
                }
            }
            return true;
        };
        EXPECT_TRUE(session->wait_until(shown, screen_limit)) << dump();
    }

    // "8:All" lists every priced row in byte order; the footer counts them all.
    const std::vector<std::string> first_page(all.begin(), all.begin() + page);
    ASSERT_TRUE(wait_for_symbols(first_page)) << dump();
    EXPECT_TRUE(wait_for_footer("1/" + count)) << dump();

    // PageDown moves the window and the footer's position by one page.
    const std::size_t paged = std::min(page, all.size() - page);
    ASSERT_TRUE(session->send("\x1b[6~"));
    EXPECT_TRUE(wait_for_footer(std::to_string(paged + 1) + "/" + count)) << dump();
    EXPECT_EQ(test_support::listed_symbols(*session, first_table_row).front(), all[paged]) << dump();

    // "/" with text lists only the matching rows, by symbol or company name:
    // in seed 11's market "ZO" is in the symbols ZOR and ZORA and in the names
    // of ZRD (Zorode Chemicals) and ZRTK (Zortek Energy Inc.). Typed in lower
    // case: the search upper-cases its text.
    ASSERT_TRUE(session->send("/zo"));
    EXPECT_TRUE(wait_for_symbols({"ZOR", "ZORA", "ZRD", "ZRTK"})) << dump();
    EXPECT_TRUE(wait_for_footer("1/4")) << dump();
    EXPECT_TRUE(session->line(tab_bar_row).find("Search: ") != std::string::npos) << dump();

    // Esc clears the search: the whole list again, from the top.
    ASSERT_TRUE(session->send("\x1b"));
    EXPECT_TRUE(wait_for_symbols(first_page)) << dump();
    EXPECT_TRUE(wait_for_footer("1/" + count)) << dump();
    EXPECT_EQ(session->line(tab_bar_row).find("Search: "), std::string::npos) << dump();

    // The mouse, in SGR reports: a notch of the wheel scrolls three rows, a
    // click on a row shows its details in place of the key help, Esc brings
    // the help back and leaves the scroll as it was.
    const std::string first_row = std::to_string(first_table_row + 1);  // SGR counts from 1
    ASSERT_TRUE(session->send("\x1b[<65;20;" + first_row + "M"));
    EXPECT_TRUE(wait_for_footer("4/" + count)) << dump();
    ASSERT_TRUE(session->send("\x1b[<0;20;" + first_row + "M\x1b[<0;20;" + first_row + "m"));
    EXPECT_TRUE(session->wait_until(
        [&](const test_support::PtySession& s) { return s.line(footer_row).starts_with("│" + all[3] + "  "); },
        screen_limit))
        << dump();
    ASSERT_TRUE(session->send("\x1b"));
    EXPECT_TRUE(wait_for_footer("4/" + count)) << dump();
}

// The figures of a column eight cells wide ("Last", "Vol") on the data lines
// shown, whose texts are right-aligned in the seven cells after the header
// word's leading space: prices as they read, counts with their K, M or B.
std::vector<double> column_figures(const test_support::PtySession& s, std::string_view word) {
    const int at = test_support::column_of(s.screen(), first_table_row - 1, word);
    std::vector<double> figures;
    if (at < 0) return figures;
    for (auto row = first_table_row; row < footer_row; ++row) {
        std::string cells;
        for (int x = at; x < at + 7; ++x) cells += s.cell(static_cast<std::uint16_t>(x), row).symbol.view();
        char* end = nullptr;
        double value = std::strtod(cells.c_str(), &end);
        if (end == cells.c_str()) break;
        const std::string_view suffix = std::string_view(end).substr(0, 1);
        value *= suffix == "K" ? 1e3 : suffix == "M" ? 1e6 : suffix == "B" ? 1e9 : 1;
        figures.push_back(value);
    }
    return figures;
}

// A click on a header sorts the list by its column and marks the header; a
// second click reverses; a tab key brings back the tab's own order; a
// clicked row is drawn in reverse video while its details show.
TEST_F(DemoFeed, HeaderClicksSortTheListAndTheClickedRowIsMarked) {
    test_support::FeedServer server({"--seed", seed, "--symbols", symbol_count, "--interval", "250"});
    ASSERT_NE(server.port(), 0) << "the demo server did not start";
    start_client("ws://127.0.0.1:" + std::to_string(server.port()) + "/ws");
    ASSERT_TRUE(wait_for_status("Connected")) << dump();
    ASSERT_TRUE(session->send("8"));
    const std::uint16_t header_row = first_table_row - 1;
    ASSERT_TRUE(session->wait_until(
        [&](const test_support::PtySession& s) { return test_support::column_of(s.screen(), header_row, "Last") > 0; },
        screen_limit))
        << dump();
    // SGR counts from 1.
    const auto click = [&](int column, int row) {
        const std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
        return session->send("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
    };
    const int last = test_support::column_of(session->screen(), header_row, "Last");
    // Each frame is drawn from one state, so a screen in order is the sorted one.
    const auto shows_in_order = [&](std::string_view header, std::string_view word, bool largest_first) {
        return session->wait_until(
            [&](const test_support::PtySession& s) {
                const std::vector<double> figures = column_figures(s, word);
                return s.line(header_row).find(header) != std::string::npos && figures.size() == page &&
                       (largest_first ? std::is_sorted(figures.rbegin(), figures.rend())
                                      : std::is_sorted(figures.begin(), figures.end()));
            },
            screen_limit);
    };
    ASSERT_TRUE(click(last, header_row));
    EXPECT_TRUE(shows_in_order("Last▼", "Last", true)) << dump();
    ASSERT_TRUE(click(last + 6, header_row));  // the header's last cell
    EXPECT_TRUE(shows_in_order("Last▲", "Last", false)) << dump();
    ASSERT_TRUE(session->send("1"));
    EXPECT_TRUE(shows_in_order(" Last   ", "Vol", true)) << dump();

    // The row clicked is reversed, and its symbol is the one the details name.
    ASSERT_TRUE(click(20, first_table_row + 2));
    EXPECT_TRUE(session->wait_until(
        [&](const test_support::PtySession& s) {
            int marked = 0;
            std::string marked_sym;
            const std::vector<std::string> symbols = test_support::listed_symbols(s, first_table_row);
            for (std::uint16_t row = first_table_row; row < footer_row; ++row) {
                if ((s.cell(40, row).attrs & tui::Reversed) == 0) continue;
                ++marked;
                const auto line = static_cast<std::size_t>(row - first_table_row);
                if (line < symbols.size()) marked_sym = symbols[line];
            }
            return marked == 1 && s.line(footer_row).starts_with("│" + marked_sym + "  ");
        },
        screen_limit))
        << dump();
}

TEST_F(DemoFeed, ServerStopTurnsDisconnectedAndItsReturnReconnects) {
    auto server = std::make_unique<test_support::FeedServer>(
        std::vector<std::string>{"--seed", seed, "--symbols", symbol_count, "--interval", "250"});
    const std::uint16_t port = server->port();
    ASSERT_NE(port, 0) << "the demo server did not start";
    const std::string count = std::to_string(all_tab_symbols(served_rows(port)).size());
    // Built for the tests with a short pause between attempts, so that the
    // return is not followed by up to 5 seconds of waiting.
    start_client("ws://127.0.0.1:" + std::to_string(port) + "/ws", {"TICKVANE_TEST_RETRY_WAIT_MS=200"},
                 waits_client_program());
    ASSERT_TRUE(wait_for_status("Connected")) << dump();

    EXPECT_EQ(server->process().finish(SIGTERM, exit_limit), 0) << "a clean stop";
    EXPECT_TRUE(wait_for_status("Disconnected")) << dump();

    server = std::make_unique<test_support::FeedServer>(
        std::vector<std::string>{"--seed", seed, "--symbols", symbol_count, "--interval", "250"}, port);
    ASSERT_EQ(server->port(), port) << "the port is free again";
    const auto listening = Clock::now();
    ASSERT_TRUE(wait_for_status("Connected")) << dump();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - listening);
    std::printf("reconnected %lld ms after the server listened again\n", static_cast<long long>(took.count()));
    EXPECT_TRUE(session->wait_for_text("│  " + count + " symbols  │", screen_limit)) << dump();

    // "q" quits with status 0 and gives the terminal back as it was.
    ASSERT_TRUE(session->send("q"));
    EXPECT_EQ(session->wait_exit(exit_limit), (test_support::PtyExit{false, 0}));
    EXPECT_FALSE(session->screen().alt_screen());
    EXPECT_TRUE(session->screen().cursor_visible());
    EXPECT_EQ(session->screen().mouse_mode(), 0);
    std::optional<termios> settings = session->line_settings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_TRUE(settings->c_lflag & ECHO);
    EXPECT_TRUE(settings->c_lflag & ICANON);
}

TEST_F(DemoFeed, ConnectsOverWssWithTheTestAuthorityAndOnlyWithIt) {
    const test_support::TlsTestCa ca;
    const test_support::TlsIdentity identity = ca.issue({.ip_addresses = {"127.0.0.1"}});
    const test_support::TempDir dir;
    std::filesystem::create_directory(dir.path() / "certs");
    const std::string ca_file = dir.write("ca.pem", ca.certificate_pem());
    const std::string other_ca_file = dir.write("other-ca.pem", test_support::TlsTestCa().certificate_pem());
    {
        test_support::FeedServer server({"--seed", seed, "--symbols", symbol_count, "--tls-cert",
                                         dir.write("cert.pem", identity.certificate_pem), "--tls-key",
                                         dir.write("key.pem", identity.private_key_pem)});
        ASSERT_NE(server.port(), 0) << "the demo server did not start";
        const std::string url = "wss://127.0.0.1:" + std::to_string(server.port()) + "/ws";
        const std::string cert_dir = "SSL_CERT_DIR=" + dir.file("certs");

        start_client(url, {"SSL_CERT_FILE=" + ca_file, cert_dir});
        EXPECT_TRUE(wait_for_status("Connected")) << dump();
        EXPECT_TRUE(session->wait_until(
            [](const test_support::PtySession& s) { return !test_support::listed_symbols(s, first_table_row).empty(); },
            screen_limit))
            << dump();

        // Trusting another authority, the same server is refused.
        start_client(url, {"SSL_CERT_FILE=" + other_ca_file, cert_dir});
        session->pump_for(2s);
        EXPECT_TRUE(status_is(*session, "Disconnected")) << dump();
        EXPECT_TRUE(test_support::listed_symbols(*session, first_table_row).empty()) << dump();
        session.reset();
    }
}

}  // namespace

}  // namespace tv::shell

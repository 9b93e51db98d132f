/*
 * Reads an update package from memory and puts its files over an installed tree. read_package
 * unpacks gzip input, walks the tar blocks and returns the files under cleaned relative paths.
 * install_package then makes three passes over one list of steps: it stages the new contents
 * beside each destination, gives each file to be replaced a second name, and renames the staged
 * files into place. A failure in these passes runs one undo routine, which reads the flags in the
 * steps to tell how far each file got.
 */
#include "package.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::updater {

namespace fs = std::filesystem;

namespace {

    // A package larger than this once unpacked is not one of ours.
    constexpr std::size_t unpacked_limit = std::size_t(1) << 30;

    // Inflates into a string that grows by 1 MiB a round, since the output size is not known
    // beforehand. Only the stream's own end mark, after zlib has checked the trailing CRC and
    // length, leads to success.
    std::expected<std::string, std::string> gunzip(std::span<std::uint8_t const> bytes)
    {
        z_stream stream {};
        // 15 selects the largest window, 32 KiB; adding 16 makes zlib accept a gzip header only.
        if (inflateInit2(&stream, 15 + 16) != Z_OK)
            return std::unexpected(std::string("The update package cannot be unpacked: the decompressor did not start"));
        std::string out;
        stream.next_in = const_cast<Bytef*>(bytes.data());
        stream.avail_in = uInt(std::min<std::size_t>(bytes.size(), UINT32_MAX));
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            // Checked before growing: 1024 full rounds make exactly 2^30 bytes, and a stream that
            // has not ended by then is refused. However small the compressed input, the output
            // stays within 1 GiB.
            if (out.size() >= unpacked_limit) {
                inflateEnd(&stream);
                return std::unexpected(std::string("The update package is too large once unpacked"));
            }
            std::size_t before = out.size();
            out.resize(before + 1024 * 1024);
            stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
            stream.avail_out = 1024 * 1024;
            status = inflate(&stream, Z_NO_FLUSH);
            out.resize(before + 1024 * 1024 - stream.avail_out);
            if (status != Z_OK && status != Z_STREAM_END) {
                inflateEnd(&stream);
                return std::unexpected(std::string("The update package is not a valid gzip file"));
            }
            // With the input used up and output room to spare, another round could not get
            // further. When the output is full instead, zlib may still hold bytes to deliver, so
            // the loop goes on.
            if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
                inflateEnd(&stream);
                return std::unexpected(std::string("The update package is cut short"));
            }
        }
        inflateEnd(&stream);
        return out;
    }

    // Reads a tar number field. Leading spaces and zero bytes are skipped, the first one after a
    // digit ends the number, and any other character before that end fails. "0000644" gives 420; a
    // field with no digits gives 0.
    std::optional<std::uint64_t> octal(std::string_view field)
    {
        std::uint64_t value = 0;
        bool digits = false;
        for (char c : field) {
            if (c == '\0' || c == ' ') {
                if (digits)
                    break;
                continue;
            }
            if (c < '0' || c > '7')
                return std::nullopt;
            // Multiplying by 8 shifts out the top three bits, so a value too large for that is
            // refused first.
            if (value > (UINT64_MAX >> 3))
                return std::nullopt;
            value = value * 8 + std::uint64_t(c - '0');
            digits = true;
        }
        return value;
    }

    std::string_view field(std::string_view block, std::size_t offset, std::size_t length)
    {
        auto text = block.substr(offset, length);
        return text.substr(0, text.find('\0'));
    }

    // "./bin/quorvel" and "bin/quorvel/" become "bin/quorvel"; anything that
    // would leave the tree is refused.
    std::expected<std::string, std::string> clean_path(std::string_view raw)
    {
        auto refused = [&] { return std::unexpected("The update package holds the path \"" + std::string(raw) + "\", which leaves its tree"); };
        if (raw.starts_with('/'))
            return refused();
        std::string path;
        std::string_view rest = raw;
        while (!rest.empty()) {
            auto slash = rest.find('/');
            auto part = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            if (part.empty() || part == ".")
                continue;
            // Refused even where the path would stay inside, as in "share/../bin/quorvel", so no
            // part has to be resolved against an earlier one.
            if (part == "..")
                return refused();
            if (!path.empty())
                path += '/';
            path += part;
        }
        return path;
    }

}

std::expected<std::vector<PackageFile>, std::string> read_package(std::span<std::uint8_t const> bytes)
{
    std::string unpacked;
    std::string_view archive(reinterpret_cast<char const*>(bytes.data()), bytes.size());
    if (bytes.size() >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b) {
        auto inflated = gunzip(bytes);
        if (!inflated)
            return std::unexpected(inflated.error());
        // archive is only a view, so the unpacked bytes move into a string that outlives the loop.
        unpacked = std::move(*inflated);
        archive = unpacked;
    }

    std::vector<PackageFile> files;
    bool ended = false;
    // Running out of blocks without meeting an all-zero one leaves ended false, so empty input and
    // a package cut between two entries both count as cut short.
    for (std::size_t offset = 0; offset + 512 <= archive.size();) {
        auto block = archive.substr(offset, 512);
        if (std::ranges::all_of(block, [](char c) { return c == '\0'; })) {
            ended = true;
            break;
        }
        // The header's checksum counts its own field as spaces.
        auto stored = octal(block.substr(148, 8));
        // The eight spaces alone add 8 * 32 = 256, so a header with a blank checksum field, which
        // octal reads as 0, cannot match.
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < 512; ++i)
            sum += (i >= 148 && i < 156) ? std::uint64_t(' ') : std::uint64_t(static_cast<unsigned char>(block[i]));
        if (!stored || *stored != sum)
            return std::unexpected(std::string("The update package is not a tar archive"));

        auto name = std::string(field(block, 0, 100));
        if (block.substr(257, 5) == "ustar") {
            auto prefix = field(block, 345, 155);
            if (!prefix.empty())
                name = std::string(prefix) + "/" + name;
        }
        auto size = octal(block.substr(124, 12));
        auto mode = octal(block.substr(100, 8));
        if (!size || !mode || *size > archive.size())
            return std::unexpected(std::string("The update package is not a tar archive"));
        char type = block[156];
        auto data_start = offset + 512;
        auto padded = (*size + 511) / 512 * 512;
        if (data_start + *size > archive.size())
            return std::unexpected(std::string("The update package is cut short"));
        auto path = clean_path(name);
        if (!path)
            return std::unexpected(path.error());

        if (type == '0' || type == '\0') {
            if (path->empty())
                return std::unexpected(std::string("The update package holds a file without a name"));
            // Compared after cleaning, so "./bin/quorvel" and "bin/quorvel" count as the same
            // file.
            if (std::ranges::find(files, *path, &PackageFile::path) != files.end())
                return std::unexpected("The update package holds \"" + *path + "\" twice");
            files.push_back({ .path = *path, .contents = std::string(archive.substr(data_start, *size)), .executable = (*mode & 0111) != 0 });
        } else if (type == '5') {
            // Folders are made as the files need them.
        } else {
            // Extension entries such as GNU long names ('L') and pax headers ('x', 'g') also end
            // here, so packages have to be made without them.
            auto kind = type == '1' ? "a hard link" : type == '2' ? "a symbolic link" : (type == '3' || type == '4') ? "a device" : type == '6' ? "a pipe" : "an entry of an unsupported kind";
            return std::unexpected("The update package holds " + std::string(kind) + " (\"" + name + "\"); it must hold only files and folders");
        }
        offset = data_start + padded;
    }
    if (!ended)
        return std::unexpected(std::string("The update package is cut short"));
    if (std::ranges::find(files, std::string("bin/quorvel"), &PackageFile::path) == files.end())
        return std::unexpected(std::string("The update package holds no bin/quorvel"));
    return files;
}

// Judges by the last two names of the path and does not look at the disk: "/opt/q/bin/quorvel"
// gives "/opt/q", "/opt/q/build/quorvel" an error.
std::expected<fs::path, std::string> installed_tree(fs::path const& program)
{
    auto bin = program.parent_path();
    if (program.filename() != "quorvel" || bin.filename() != "bin")
        return std::unexpected("This copy of Quorvel (" + program.string() + ") is not an installed one; install it with `make install` to update it");
    return bin.parent_path();
}

namespace {

    std::string errno_text(int error) { return std::strerror(error); }

    // The desktop entry's Exec line takes the folder as it stands: a space
    // would split it, a quote, "$", "\" or "%" would change what runs.
    bool safe_for_desktop_entry(std::string_view folder)
    {
        return std::ranges::none_of(folder, [](char c) { return c == ' ' || c == '"' || c == '\'' || c == '`' || c == '$' || c == '\\' || c == '%' || c == '\n' || c == '\t'; });
    }

    // The search resumes behind the inserted folder; otherwise a folder whose own name holds the
    // placeholder would be expanded without end.
    std::string with_bin_dir(std::string contents, std::string const& bin_dir)
    {
        for (auto at = contents.find(bin_dir_placeholder); at != std::string::npos; at = contents.find(bin_dir_placeholder, at + bin_dir.size()))
            contents.replace(at, bin_dir_placeholder.size(), bin_dir);
        return contents;
    }

    // One file on its way into place.
    struct Step {
        fs::path destination;
        fs::path staged;
        fs::path previous; // a second name of the file it replaces
        bool had_previous { false };
        bool committed { false };
    };

    // Writes to a new hidden file in the destination's own folder, and so on the same file system,
    // which rename needs to swap a file in one step. On failure it removes that file itself, as
    // the caller has no step for it yet.
    std::expected<fs::path, std::string> write_beside(fs::path const& destination, std::string const& contents, bool executable)
    {
        auto pattern = (destination.parent_path() / ("." + destination.filename().string() + ".update-XXXXXX")).string();
        int fd = mkstemp(pattern.data());
        if (fd < 0)
            return std::unexpected("Cannot write beside " + destination.string() + ": " + errno_text(errno));
        std::string_view rest = contents;
        while (!rest.empty()) {
            auto written = ::write(fd, rest.data(), rest.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                // Saved first, because close and unlink may overwrite errno.
                int error = errno;
                ::close(fd);
                ::unlink(pattern.c_str());
                return std::unexpected("Cannot write beside " + destination.string() + ": " + errno_text(error));
            }
            rest.remove_prefix(std::size_t(written));
        }
        // mkstemp creates the file for its owner only, so the final mode is set here, whatever the
        // umask. fsync comes before the later rename, so that the destination does not name
        // contents still waiting to be written.
        if (::fchmod(fd, executable ? 0755 : 0644) != 0 || ::fsync(fd) != 0) {
            int error = errno;
            ::close(fd);
            ::unlink(pattern.c_str());
            return std::unexpected("Cannot write beside " + destination.string() + ": " + errno_text(error));
        }
        ::close(fd);
        return fs::path(pattern);
    }

    // The original name stays, so the destination exists throughout. If a second name is already
    // taken, the next number is tried; any other error ends the search at once.
    std::expected<fs::path, std::string> second_name(fs::path const& destination)
    {
        // A hard link keeps the file as it is while the new one takes its name.
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto name = destination.parent_path() / ("." + destination.filename().string() + ".previous-" + std::to_string(::getpid()) + "-" + std::to_string(attempt));
            if (::link(destination.c_str(), name.c_str()) == 0)
                return name;
            if (errno != EEXIST)
                return std::unexpected("Cannot keep " + destination.string() + " while it is replaced: " + errno_text(errno));
        }
        return std::unexpected("Cannot keep " + destination.string() + " while it is replaced");
    }

}

// Expects paths as read_package returns them: joining an absolute path to root would drop root. An
// empty list succeeds and changes nothing.
std::expected<void, std::string> install_package(std::vector<PackageFile> const& files, fs::path const& root)
{
    std::error_code error;
    if (!fs::is_directory(root, error))
        return std::unexpected("The installed tree " + root.string() + " is not a folder");
    auto bin_dir = (root / "bin").string();
    if (!safe_for_desktop_entry(bin_dir))
        return std::unexpected("The installed tree " + root.string() + " lies in a folder whose name holds a space, a quote, '$', '\\' or '%'; the desktop entry cannot name it");

    std::vector<Step> steps;
    std::vector<fs::path> made_folders;
    auto undo = [&](std::string why) -> std::expected<void, std::string> {
        std::vector<std::string> kept;
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            // An uncommitted step still has its original in place, so its second name is just
            // unlinked: renaming one hard link onto another of the same file does nothing and
            // would leave both. If that name was not made yet, previous is empty and the unlink
            // merely fails.
            if (it->committed) {
                if (it->had_previous) {
                    // Puts the old file back over the new one in a single step. If that fails, the
                    // second name is the only one the old file has left, so it is reported and not
                    // deleted.
                    if (::rename(it->previous.c_str(), it->destination.c_str()) != 0)
                        kept.push_back(it->previous.string());
                } else {
                    ::unlink(it->destination.c_str());
                }
            } else if (it->had_previous) {
                ::unlink(it->previous.c_str());
            }
            if (!it->staged.empty() && !it->committed)
                ::unlink(it->staged.c_str());
        }
        for (auto it = made_folders.rbegin(); it != made_folders.rend(); ++it)
            fs::remove(*it, error); // only when empty
        if (!kept.empty()) {
            why += "; these files could not be put back and are kept as they were:";
            for (auto const& path : kept)
                why += " " + path;
        }
        return std::unexpected(why);
    };

    // First everything is written beside its place; nothing is replaced yet.
    for (auto const& file : files) {
        auto destination = root / file.path;
        // Folders the tree lacks are made, outermost first.
        std::vector<fs::path> missing;
        // Climbs until it meets root or an existing folder. For share/icons/a.svg in a tree with
        // only bin, missing holds share/icons, then share.
        for (auto folder = destination.parent_path(); folder != root && !fs::exists(folder, error); folder = folder.parent_path())
            missing.push_back(folder);
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if (!fs::create_directory(*it, error) && error)
                return undo("Cannot make the folder " + it->string() + ": " + error.message());
            made_folders.push_back(*it);
        }
        // symlink_status does not follow links, so a symbolic link at the destination is refused
        // too, whatever it points to.
        auto status = fs::symlink_status(destination, error);
        if (fs::exists(status) && !fs::is_regular_file(status))
            return undo("Cannot replace " + destination.string() + ": it is not a file");
        auto contents = file.path.starts_with("share/applications/") && file.path.ends_with(".desktop") ? with_bin_dir(file.contents, bin_dir) : file.contents;
        auto staged = write_beside(destination, contents, file.executable);
        if (!staged)
            return undo(staged.error());
        steps.push_back({ .destination = destination, .staged = *staged, .had_previous = fs::exists(status) });
    }
    // All second names are made before the first rename, so a failure here leaves every
    // destination untouched.
    for (auto& step : steps) {
        if (!step.had_previous)
            continue;
        auto previous = second_name(step.destination);
        if (!previous) {
            step.had_previous = false;
            return undo(previous.error());
        }
        step.previous = *previous;
    }
    // Then each file takes its place in one rename.
    for (auto& step : steps) {
        if (::rename(step.staged.c_str(), step.destination.c_str()) != 0)
            return undo("Cannot put " + step.destination.string() + " in place: " + errno_text(errno));
        step.committed = true;
    }
    for (auto const& step : steps) {
        if (step.had_previous)
            ::unlink(step.previous.c_str());
    }
    return {};
}

}

import { isDesktopBuild } from "@/lib/api/platform";
import { checkUpdate, downloadAndInstallUpdate, getWindowLabel, relaunch, type DownloadEvent } from "@/lib/bridge";
import { toast, type ToastId } from "@/lib/toast";

export const UPDATE_FAILURE_LOG = "[updater] échec de la vérification de mise à jour";

// Once per page load: a failed check waits for the next load.
let started = false;

// How long "installée, redémarrage…" stays on screen before the restart, so the user reads it.
export const INSTALLED_NOTICE_MS = 1500;

export const updateTexts = {
  downloading: (version: string) => `Mise à jour ${version} en cours de téléchargement…`,
  progress: (version: string, percent: number) => `Mise à jour ${version} — ${percent}%`,
  installed: (version: string) => `Mise à jour ${version} installée, redémarrage…`,
};

/**
 * Checks for a newer version; downloads and installs it with a progress toast, then relaunches.
 * Only the main window runs it: the shell installs one update per process, and the user looks at main,
 * so the hidden quick-add and focus-bar windows neither start an update nor take it from main.
 */
export async function checkForUpdates(): Promise<void> {
  if (!isDesktopBuild() || started || getWindowLabel() !== "main") return;
  started = true;
  try {
    const update = await checkUpdate();
    if (!update) return;
    const version = update.version;
    const toastId: ToastId = toast.loading(updateTexts.downloading(version));

    let total = 0;
    let downloaded = 0;
    await downloadAndInstallUpdate(update, (event: DownloadEvent) => {
      switch (event.event) {
        case "Started":
          total = event.data?.contentLength ?? 0;
          break;
        case "Progress":
          downloaded += event.data.chunkLength;
          if (total > 0) toast.loading(updateTexts.progress(version, Math.round((downloaded / total) * 100)), { id: toastId });
          break;
        case "Finished":
          toast.success(updateTexts.installed(version), { id: toastId });
          break;
      }
    });
    await new Promise((resolve) => setTimeout(resolve, INSTALLED_NOTICE_MS));
    await relaunch();
  } catch (error) {
    console.error(UPDATE_FAILURE_LOG, error);
  }
}

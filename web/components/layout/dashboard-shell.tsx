"use client";

import { useRouter } from "next/navigation";
import { startTransition, useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { Group, Panel, Separator, type Layout } from "react-resizable-panels";

import { HighlightBanner } from "@/components/navigation/highlight-banner";
import { DashboardRightPanelRail, RightPanelHost, useShownRightPanel } from "@/components/navigation/right-panels";
import { Sidebar } from "@/components/navigation/sidebar";
import { useCreateTaskHandler } from "@/components/tasks/create-task-handler";
import { QuickAddDialog } from "@/components/tasks/quick-add-dialog";
import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { isDesktopBuild } from "@/lib/api/client";
import { useTauriSession } from "@/lib/auth/tauri-session";
import { BridgeEvents, listenEvent } from "@/lib/bridge/events";
import { useListener } from "@/lib/bridge/use-listener";
import { useDeepLinkListener } from "@/lib/platform";
import { isInAppPath } from "@/lib/platform/in-app-path";
import { useAutoRollover } from "@/lib/queries/tasks";
import { clearQueryCache, getQueryClient, listenForInvalidations } from "@/lib/query/provider";
import { useKeyboardShortcuts } from "@/lib/shortcuts/hooks";
import { toast } from "@/lib/toast";
import { keepDraftsFor, readKeptDrafts } from "@/lib/writes/kept-drafts";
import { onSignedOut, wasSignOutAsked } from "@/lib/writes/signed-out";

import { readDashboardLayout, writeDashboardLayout } from "./dashboard-layout-storage";
import { dragRegion, noDragRegion } from "./drag-regions";
import { useQuickAddTask } from "./quick-add-provider";
import { SplashScreen } from "./splash-screen";

export const MAIN_PANEL_ID = "main-content";
export const KEPT_DRAFTS_TEXT = "What you typed before you were signed out was kept";
export const RIGHT_PANEL_ID = "right-sidebar";

/** The dashboard of the main window (and of the web build): splash, then the frame around the page. */
export function DashboardShell({ children }: { children: ReactNode }) {
  const router = useRouter();
  const { session, status } = useTauriSession();
  const { isOpen, openQuickAdd, closeQuickAdd } = useQuickAddTask();
  const [desktop] = useState(isDesktopBuild);

  // 1. Keyboard shortcuts: both actions toggle the frame's own quick-add dialog.
  useKeyboardShortcuts({
    "quick-add-task": () => (isOpen ? closeQuickAdd() : openQuickAdd()),
    "quick-add-focus": () => (isOpen ? closeQuickAdd() : openQuickAdd(null, { startFocus: true })),
  });

  // 2. Other windows' writes mark this page's caches stale.
  const listenInvalidations = useCallback(() => listenForInvalidations(getQueryClient()), []);
  useListener(desktop ? listenInvalidations : null);

  // 3. The main window creates the tasks typed in the quick-add panel.
  useCreateTaskHandler({ enabled: desktop, signedIn: status === "authenticated" && Boolean(session?.user) });

  // 4. Unfinished tasks of past days come to today: once per mount, as soon as the session
  //    is signed in (before that the request would have no token to go with it).
  useAutoRollover({ enabled: status === "authenticated" });

  // 5. The shell asks the main window to show a route.
  const listenNavigate = useCallback(
    () =>
      listenEvent<unknown>(BridgeEvents.NAVIGATE_TO, (path) => {
        // Only routes of the app itself: an address of another host would leave it.
        if (isInAppPath(path)) router.push(path);
        else console.warn("[dashboard] navigate-to refused a path outside the app:", JSON.stringify(path));
      }),
    [router],
  );
  useListener(listenNavigate);

  // 6. Links of the program's own scheme.
  useDeepLinkListener(desktop);

  // 7. A session that turns out signed out leaves the dashboard, once per mount. In the web
  //    build the first write the service refuses as unauthorized says so at once. Either way
  //    what the user typed and had not saved is kept for the same user's next sign-in, unless
  //    the user signed out on purpose (the session read back empty no longer names the user:
  //    the last one known does).
  const signedOutHandled = useRef(false);
  const signedOut = status !== "loading" && (status === "unauthenticated" || !session?.user);
  const userId = session?.user?.id ?? "";
  const lastUserId = useRef(userId);
  if (userId) lastUserId.current = userId;
  const leaveSignedOut = useCallback(() => {
    if (signedOutHandled.current) return;
    signedOutHandled.current = true;
    if (!desktop && !wasSignOutAsked()) keepDraftsFor(lastUserId.current);
    toast.info("Déconnecté", { description: "Pour des raisons de sécurité vous avez été déconnecté" });
    router.push("/login");
  }, [desktop, router]);
  // Before the paint: the frame goes in this same render, and its places drop their text in
  // their own (passive) clean-ups, which come after this.
  useLayoutEffect(() => {
    if (signedOut) leaveSignedOut();
  }, [signedOut, leaveSignedOut]);
  useEffect(() => {
    if (desktop) return;
    return onSignedOut(() => {
      if (signedOutHandled.current) return;
      leaveSignedOut();
      // The next account to sign in here must not see this one's data.
      clearQueryCache();
    });
  }, [desktop, leaveSignedOut]);

  // 8. Signed in again: where text kept at the last sign-out waits, once per mount.
  const keptTold = useRef(false);
  useEffect(() => {
    if (desktop || status !== "authenticated" || !userId || keptTold.current) return;
    keptTold.current = true;
    const labels = Object.values(readKeptDrafts(userId)).map((draft) => draft.label);
    if (labels.length === 0) return;
    toast.info(KEPT_DRAFTS_TEXT, { description: `${labels.join(", ")}: open it again to get your text back.`, duration: 10_000 });
  }, [desktop, status, userId]);

  // The sidebar starts expanded on every mount; its state is not stored.
  const [sidebarCollapsed, setSidebarCollapsed] = useState(false);
  const toggleSidebar = useCallback(() => setSidebarCollapsed((collapsed) => !collapsed), []);

  const [splashShown, setSplashShown] = useState(true);
  // The whole frame mounts at once here, with the page's data already read: as a transition,
  // React builds it in slices that leave the page free between them, instead of in one task
  // that holds everything up for as long as the biggest page takes.
  const hideSplash = useCallback(() => startTransition(() => setSplashShown(false)), []);
  const ready = status === "authenticated" && Boolean(session?.user);

  if (splashShown) return <SplashScreen isReady={ready} onFinished={hideSplash} />;
  if (status === "loading") {
    return (
      <div className="flex h-screen w-screen items-center justify-center bg-background">
        <LoadingIndicator size="lg" showText text="Chargement de votre session" />
      </div>
    );
  }
  if (status !== "unauthenticated" && session?.user) {
    return (
      <DashboardFrame sidebarCollapsed={sidebarCollapsed} onToggleSidebar={toggleSidebar}>
        {children}
      </DashboardFrame>
    );
  }
  return null;
}

interface DashboardFrameProps {
  sidebarCollapsed: boolean;
  onToggleSidebar: () => void;
  children: ReactNode;
}

function DashboardFrame({ sidebarCollapsed, onToggleSidebar, children }: DashboardFrameProps) {
  // Room for the side panel only while an offered panel is active.
  const panel = useShownRightPanel();
  // Read once per mount: a layout stored later belongs to the next mount.
  const [defaultLayout] = useState(readDashboardLayout);
  const saveLayout = useCallback((layout: Layout) => writeDashboardLayout(layout), []);

  return (
    <div className="flex h-screen w-screen flex-col overflow-hidden bg-background" data-testid="dashboard-frame">
      <HighlightBanner />
      <div className="flex min-h-0 flex-1">
        <Sidebar isCollapsed={sidebarCollapsed} onToggleCollapse={onToggleSidebar} />
        {/* The padding is the 8 px margin around the content, by which the window drags too. */}
        <div {...dragRegion} data-testid="content-area" className="flex min-w-0 flex-1 pb-2 pl-2 pr-2">
          <Group
            id="dashboard-panels"
            orientation="horizontal"
            defaultLayout={defaultLayout}
            onLayoutChanged={saveLayout}
            className="min-w-0 flex-1"
          >
            {/* The page takes what the right panel leaves, never less than 40 % of the group. */}
            <Panel id={MAIN_PANEL_ID} minSize="40%">
              <main
                {...noDragRegion}
                data-testid="page-box"
                className="h-full overflow-y-auto rounded-xl border bg-card"
              >
                {children}
              </main>
            </Panel>
            {panel !== null && (
              <>
                <Separator
                  data-testid="right-panel-handle"
                  className="w-1.5 shrink-0 cursor-col-resize bg-transparent transition-colors hover:bg-primary/20 data-[separator=active]:bg-primary/30"
                />
                <Panel id={RIGHT_PANEL_ID} defaultSize={350} minSize={250} maxSize={500}>
                  <RightPanelHost />
                </Panel>
              </>
            )}
          </Group>
          <DashboardRightPanelRail />
        </div>
      </div>
      <QuickAddDialog />
    </div>
  );
}

// Test support (never part of the export): the data hooks against a real dev-service over
// HTTP, through the real REST client, as the desktop build runs them. Only the service's
// base address is pointed at the test's server. Call `useServiceHarness()` at the top of a
// test file; it starts the service and resets it before each test.
import type { ReactNode } from "react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { configure, render } from "@testing-library/react";
import { afterAll, beforeAll, beforeEach } from "vitest";

import { startService, type Service } from "../../dev-service/src/server";
import { AlertProvider, useAlert } from "@/components/layout/alert-provider";
import { Toaster } from "@/components/layout/toaster";
import { ApiClient } from "@/lib/api/client";
import { buildSettings } from "@/lib/config";
import { createQueryClient } from "@/lib/query/provider";
import { toast } from "@/lib/toast";
import type { Task } from "@/lib/types";

export interface LoggedRequest {
  method: string;
  path: string;
  query: string;
  body: string;
  headers: Record<string, string>;
  status: number;
}

export interface ServiceHarness {
  readonly service: Service;
  readonly token: string;
  readonly client: QueryClient;
  /** POST to the control API (/__test/<path>). */
  control(path: string, body?: unknown): Promise<unknown>;
  /** The service's log of the requests to a path, oldest first. */
  requests(path: string): Promise<LoggedRequest[]>;
  /** The bodies the path received, parsed. */
  bodies(path: string, method?: string): Promise<unknown[]>;
  /** The service's whole store. */
  data(): Promise<Record<string, unknown[]> & { tasks: Task[] }>;
  /** The events this page sent to the other windows, oldest first; emptied before each test. */
  readonly emitted: { event: string; payload: unknown }[];
  /** The query cache and the kit's dialogs around a hook under test (one toaster is drawn for the whole test). */
  wrapper(props: { children: ReactNode }): JSX.Element;
}

type Scope = Record<string, unknown>;

/** A task record as the store keeps it, for `/__test/seed`. */
export const seedTask = (fields: Partial<Task> & { id: string }) => ({
  userId: "user-demo", title: fields.id, description: null, status: "planned", type: "normal", scheduledDate: null,
  deadlineType: null, deadlineSetAt: null, duration: 30, tagId: null, createdAt: "2024-01-01T00:00:00Z",
  updatedAt: "2024-01-01T00:00:00Z", completedAt: null, trackedSeconds: 0, rollupCount: 0, seriesId: null,
  externalSource: null, externalKey: null, externalUrl: null, externalConfigId: null, externalSyncError: null,
  ...fields,
});

export function useServiceHarness(): ServiceHarness {
  // Each step waits on real HTTP round trips; on a loaded 2-core machine one may take over a second.
  configure({ asyncUtilTimeout: 4000 });
  let service: Service;
  let token = "";
  let client: QueryClient;
  const baseUrl = Object.getOwnPropertyDescriptor(buildSettings, "apiBaseUrl");
  const emitted: { event: string; payload: unknown }[] = [];

  const control = async (path: string, body?: unknown) =>
    (await fetch(`${service.url}/__test/${path}`, { method: "POST", body: body === undefined ? undefined : JSON.stringify(body) })).json();
  const log = async () => (await (await fetch(`${service.url}/__test/requests`)).json()) as LoggedRequest[];

  beforeAll(async () => {
    service = await startService({ port: 0, testMode: true });
    Object.defineProperty(buildSettings, "apiBaseUrl", { configurable: true, get: () => service.url });
    token = ((await control("token", {})) as { token: string }).token;
    // The shell's globals make this page the desktop build, which sends the bearer token;
    // its event bridge records what the page emits.
    (window as unknown as Scope).__TAURI_INTERNALS__ ??= {};
    (window as unknown as Scope).__TAURI__ = {
      event: {
        emit: async (event: string, payload?: unknown) => void emitted.push({ event, payload }),
        emitTo: async () => {},
        listen: async () => () => {},
      },
    };
    ApiClient.setAuthToken(token);
  });
  afterAll(async () => {
    ApiClient.clearAuthToken();
    delete (window as unknown as Scope).__TAURI_INTERNALS__;
    delete (window as unknown as Scope).__TAURI__;
    if (baseUrl) Object.defineProperty(buildSettings, "apiBaseUrl", baseUrl);
    await service.close();
  });
  beforeEach(async () => {
    await control("reset");
    await fetch(`${service.url}/__test/requests`, { method: "DELETE" });
    emitted.length = 0;
    toast.dismiss();
    render(<Toaster />);
    client = createQueryClient();
    // A failed read is retried once after a second in the app; here it fails at once.
    client.setDefaultOptions({ ...client.getDefaultOptions(), queries: { ...client.getDefaultOptions().queries, retry: false } });
  });

  return {
    get service() { return service; },
    get token() { return token; },
    get client() { return client; },
    emitted,
    control,
    requests: async (path) => (await log()).filter((r) => r.path === path),
    bodies: async (path, method) =>
      (await log()).filter((r) => r.path === path && (!method || r.method === method)).map((r) => (r.body ? JSON.parse(r.body) : undefined)),
    data: async () => (await (await fetch(`${service.url}/__test/data`)).json()) as ReturnType<ServiceHarness["data"]> extends Promise<infer D> ? D : never,
    wrapper: ({ children }) => (
      <QueryClientProvider client={client}>
        <AlertProvider>{children}</AlertProvider>
      </QueryClientProvider>
    ),
  };
}

/** The questions of the kit's dialogs that the harness's wrapper draws, for the hooks that ask. */
export const useDialogQuestions = useAlert;

export interface ShownToast {
  type: string | null;
  title: string;
  description: string | null;
}

/** The toasts on screen, oldest first. */
export function shownToasts(): ShownToast[] {
  return Array.from(document.querySelectorAll<HTMLElement>("[data-sonner-toast]"))
    .filter((el) => el.dataset.removed !== "true")
    .map((el) => ({
      type: el.dataset.type ?? null,
      title: el.querySelector("[data-title]")?.textContent ?? "",
      description: el.querySelector("[data-description]")?.textContent ?? null,
    }))
    .reverse();
}

export const toastTitles = () => shownToasts().map((t) => t.title);

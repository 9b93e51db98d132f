import type { ReactNode } from "react";

export default function AuthLayout({ children }: { children: ReactNode }) {
  return <div className="flex min-h-screen w-full items-center justify-center bg-background py-10">{children}</div>;
}

import type { Metadata } from "next";
import type { ReactNode } from "react";

import { RootProviders } from "@/components/layout/root-providers";

import { inter } from "./fonts";
import "./globals.css";

export const metadata: Metadata = {
  title: "Quorvel",
  description: "A minimal, clean life planner",
};

export default function RootLayout({ children }: { children: ReactNode }) {
  return (
    <html lang="en" className={inter.variable} suppressHydrationWarning>
      <body className="h-screen w-screen bg-transparent font-sans">
        <RootProviders>{children}</RootProviders>
      </body>
    </html>
  );
}

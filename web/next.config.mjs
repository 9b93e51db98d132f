/** @type {import('next').NextConfig} */
const nextConfig = {
  output: "export",
  trailingSlash: true,
  images: { unoptimized: true },
  reactStrictMode: true,
  // The three build-time settings of the desktop build, inlined into the pages.
  env: {
    API_BASE_URL: process.env.API_BASE_URL ?? "",
    GOOGLE_CLIENT_ID_DESKTOP: process.env.GOOGLE_CLIENT_ID_DESKTOP ?? "",
    NEXT_PUBLIC_TAURI_AUTH_DEBUG: process.env.NEXT_PUBLIC_TAURI_AUTH_DEBUG ?? "",
  },
};

export default nextConfig;

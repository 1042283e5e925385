#version 130
#extension GL_ARB_compatibility : enable
uniform sampler2D BaseTexture0;
uniform sampler2D NormalMapTex;
smooth in vec3 LightDirTanSpace;
smooth in vec3 EyeDirTanSpace;
smooth in float attenuation;
uniform vec4 SunAmbient;
uniform vec4 SunDiffuse;
uniform vec4 SunSpecular;
uniform sampler2D SpecMapTex;
uniform sampler2DShadow ShadowMapTex;
uniform sampler2DShadow OverlayTex; 
 
uniform float y0; 
 
vec4 calculateLightColor(vec4 inputColor)
{
vec3 normalDir = normalize(
    texture2D(NormalMapTex, gl_TexCoord[2].xy).xyz * 2.0 - 1.0);
vec4 AmbientColor  = SunAmbient;
vec4 DiffuseColor  = SunDiffuse;
vec4 SpecularColor = SunSpecular;
vec4 vAmbient = AmbientColor * attenuation;
float diffuse = max(dot(LightDirTanSpace, normalDir), 0.0);
vec4 vDiffuse = DiffuseColor * diffuse * attenuation;
float shininess = 0.8;
vec3 ref = reflect(-LightDirTanSpace,normalDir); 
float d = dot(ref, EyeDirTanSpace);
float specular = pow(clamp(d, 0.0, 1.0), shininess);
vec4 vSpecular = SpecularColor * specular * attenuation;
return ((vAmbient * inputColor) + (vDiffuse * inputColor) + (vSpecular * inputColor));
}
uniform float fogDensity;

vec4 fog(vec4 color){
    const float LOG2 = 1.442695;
    vec4 fogColor = gl_LightSource[0].diffuse * vec4(1.0, 1.0, 1.0, 0.0);
    float z = gl_FragCoord.z / gl_FragCoord.w;
    float fogFactor = exp2(-fogDensity * fogDensity * z * z * LOG2);
    fogFactor = clamp(fogFactor, 0.0, 1.0);
    return mix(fogColor, color, fogFactor);
}
void main(void)
{
vec4 color = vec4(1,1,1,1);
color *=  texture2D( BaseTexture0, gl_TexCoord[0].xy );
color *= calculateLightColor(vec4(1,1,1,1));
    vec4 overlay_color = shadow2DProj(OverlayTex, gl_TexCoord[6]);
color *= .9 + shadow2DProj(ShadowMapTex, gl_TexCoord[7]);
color = fog(color);gl_FragColor = color;}
